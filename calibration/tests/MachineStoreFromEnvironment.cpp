// Linked only into test builds of a program: its machine-wide keys move to the folder that
// OSR_TEST_MACHINE_REGISTRY names, as the tests' own registry does inside a test process.
// The programs that ship never read that variable.

#include <QByteArray>
#include <QString>

#include "Registry.h"

namespace {

const bool g_moved = [] {
    const QByteArray folder = qgetenv("OSR_TEST_MACHINE_REGISTRY");
    if (!folder.isEmpty())
        CRegistry::MoveMachineStore(QString::fromLocal8Bit(folder));
    return true;
}();

} // namespace
