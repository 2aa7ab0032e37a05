#include <QCoreApplication>
#include <QStringList>

#include "CoreStartup.h"

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // The plain event dispatcher: each call is handed to its object's thread, and the plain
    // one wakes a thread with less work than GLib's.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication application(argc, argv);
    return WinMain(arguments.join(' '));
}
