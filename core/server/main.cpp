#include <QCoreApplication>
#include <QStringList>

#include "CoreStartup.h"

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCoreApplication application(argc, argv);
    return WinMain(arguments.join(' '));
}
