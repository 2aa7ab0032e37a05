// A program that updates itself at start as the suite's programs do, holding "held.dat" of
// its folder meanwhile. "update": looks for updates, hands held files over to "uplift" and
// ends with the update result. Without an argument (the restart): notes "restarted".

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "ProgramFolder.h"
#include "Uplift.h"

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString folder = CUplift::GetProgramFolder();
    if (argc < 2) {
        // The note appears whole (the test reads it as soon as it exists); one line per restart.
        const QString path = folder + QStringLiteral("restarted.txt");
        QByteArray notes;
        if (QFile earlier(path); earlier.open(QIODevice::ReadOnly))
            notes = earlier.readAll();
        QSaveFile marker(path);
        if (!marker.open(QIODevice::WriteOnly))
            return 1;
        marker.write(notes + "restarted\n");
        return marker.commit() ? 0 : 1;
    }
    const int held = ::open(QFile::encodeName(folder + QStringLiteral("held.dat")).constData(), O_RDONLY | O_CLOEXEC);
    if (held >= 0)
        ::flock(held, LOCK_EX);

    CUplift uplift;
    const QString settingsPath = folder + QStringLiteral("Uplift.xml");
    const UpdateSettings settings = uplift.LoadSettingsFromFile(settingsPath);
    if (!IsUpdateDue(settings, QDateTime::currentDateTime()))
        return 0;
    if (!uplift.Init(settings) || !uplift.LoadUpdateList())
        return 10;
    const UpdateResult result = uplift.UpdateFiles();
    if (result == UPDATE_RESULT_OK)
        uplift.SaveSettingsToFile(uplift.GetSettings(), settingsPath);
    if (result == UPDATE_RESULT_HAD_SHARED &&
        !uplift.RestartAndUpdate(folder + QStringLiteral("uplift"), GetExecutablePath(), 200))
        return 20;
    return result;
}
