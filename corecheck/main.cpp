// Ostrel32_CoreCheck [device id]: asks the core of this program folder for one calculation.

#include <QCoreApplication>
#include <QTextStream>

#include "CoreCheck.h"
#include "CoreClient.h"
#include "ProgramFolder.h"

// Reads an optional device id (201 when absent), answers a non-number or any extra argument with
// the usage line and exit code 64, which lies outside the Outcome codes, and otherwise returns the
// Outcome of the check run on the executable's folder through the real core client creator.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool valid = true;
    const int deviceId = arguments.size() > 1 ? arguments.at(1).toInt(&valid) : 201;
    QTextStream out(stdout);
    if (!valid || arguments.size() > 2) {
        out << "Usage: Ostrel32_CoreCheck [device id]\n";
        return 64;
    }
    CCoreClientCreator creator;
    CCoreCheck check(creator, out);
    return check.Run(GetExecutableFolder(), deviceId);
}
