#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "GuardedApplication.h"
#include "NumberText.h"
#include "TestRegistry.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each test binary gets registry and lock folders of its own.
    QTemporaryDir registry;
    const QByteArray given = qgetenv("OSR_REGISTRY_ROOT");
    UseTestRegistry(given.isEmpty() ? registry.path() : QString::fromLocal8Bit(given));
    // As the programs run them, plug-in code that throws in an event included.
    CGuardedApplication<QApplication> app(argc, argv);
    ResetNumericLocale();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
