#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "NumberText.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each test binary gets registry and lock folders of its own.
    QTemporaryDir registry;
    if (qEnvironmentVariableIsEmpty("OSR_REGISTRY_ROOT"))
        qputenv("OSR_REGISTRY_ROOT", registry.path().toLocal8Bit());
    QApplication app(argc, argv);
    ResetNumericLocale();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
