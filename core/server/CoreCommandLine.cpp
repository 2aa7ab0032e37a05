/*
 * Scans the command line for each "-" or "/" and compares everything after it, ignoring case,
 * against three switch words; the first marker whose rest matches gives the switch.
 */
#include "CoreCommandLine.h"

#include <array>
#include <utility>

CoreSwitch ParseCoreCommandLine(const QString& commandLine)
{
    static const std::array<std::pair<QString, CoreSwitch>, 3> switches = {{
        {QStringLiteral("UnregServer"), CoreSwitch::UnregServer},
        {QStringLiteral("RegServer"), CoreSwitch::RegServer},
        {QStringLiteral("Service"), CoreSwitch::Service},
    }};
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        if (commandLine.at(i) != '-' && commandLine.at(i) != '/')
            continue;
        // For "/RegServer -Service" the rest after "/" is "RegServer -Service", which matches
        // nothing, while the rest after "-" is "Service", which gives CoreSwitch::Service.
        const QStringView rest = QStringView(commandLine).mid(i + 1);
        for (const auto& [word, result] : switches)
            if (rest.compare(word, Qt::CaseInsensitive) == 0)
                return result;
    }
    return CoreSwitch::None;
}
