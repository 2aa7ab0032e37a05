// hartsim: a HART field device on a pseudo-terminal, to use the programs without hardware.
//   hartsim [--map-com N] [--manufacturer X] [--device-type X] [--device-id X]
//           [--access-code LEVEL=CODE]... [--float FIELD=VALUE]... [description files...]
// Without description files it reads "HartBase.xml" and merges "HartN6.xml" over it, both from
// its own folder. With --map-com the per-user setting of COM N names the printed device, so
// the programs reach it as "COM N". --access-code sets the code command 166 must carry for a
// protection level (numbers as in C: 0x7D=305419896). --float sets a float field every
// command answers, "nan", "inf" and "-inf" included (quoted when the name has blanks:
// --float "FS Calibration Value=nan"). A date nobody wrote reads as unset, 00.00.1900.

#include <QCoreApplication>
#include <QStringList>
#include <QtEndian>
#include <csignal>
#include <cstdio>
#include <limits>
#include <unistd.h>

#include "HartPort.h"
#include "HartSimulator.h"
#include "ProgramFolder.h"
#include "Registry.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void RequestStop(int)
{
    g_stop = 1;
}

int Number(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 0);
    return ok ? value : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    CHartSimulator simulator;
    int mapCom = 0;
    int manufacturer = 0x26, deviceType = 230, deviceId = 0x010203;
    QStringList descriptions;
    bool badArgument = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--map-com") && hasValue)
            mapCom = Number(arguments.at(++i));
        else if (argument == QLatin1String("--manufacturer") && hasValue)
            manufacturer = Number(arguments.at(++i));
        else if (argument == QLatin1String("--device-type") && hasValue)
            deviceType = Number(arguments.at(++i));
        else if (argument == QLatin1String("--device-id") && hasValue)
            deviceId = Number(arguments.at(++i));
        else if (argument == QLatin1String("--access-code") && hasValue) {
            const QStringList parts = arguments.at(++i).split(QLatin1Char('='));
            bool levelOk = false, codeOk = false;
            const uint level = parts.size() == 2 ? parts[0].toUInt(&levelOk, 0) : 0;
            const uint code = parts.size() == 2 ? parts[1].toUInt(&codeOk, 0) : 0;
            if (levelOk && codeOk && level <= 255)
                simulator.SetAccessCode(static_cast<std::uint8_t>(level), code);
            else
                badArgument = true;
        } else if (argument == QLatin1String("--float") && hasValue) {
            const QString setting = arguments.at(++i);
            const qsizetype at = setting.lastIndexOf(QLatin1Char('='));
            if (at <= 0) {
                badArgument = true;
                continue;
            }
            const QString valueText = setting.mid(at + 1).trimmed().toLower();
            bool ok = false;
            float value = valueText.toFloat(&ok);
            if (valueText == QLatin1String("nan"))
                value = std::numeric_limits<float>::quiet_NaN();
            else if (valueText == QLatin1String("inf") || valueText == QLatin1String("-inf"))
                value = valueText.startsWith(QLatin1Char('-')) ? -std::numeric_limits<float>::infinity()
                                                               : std::numeric_limits<float>::infinity();
            else if (!ok) {
                badArgument = true;
                continue;
            }
            QByteArray bytes(4, '\0');
            qToBigEndian(value, bytes.data());
            simulator.SetStoredValue(setting.left(at), bytes);
        } else if (argument.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "usage: hartsim [--map-com N] [--manufacturer X] [--device-type X] [--device-id X] "
                                 "[--access-code LEVEL=CODE]... [--float FIELD=VALUE]... [descriptions...]\n");
            return 2;
        } else
            descriptions << argument;
    }
    if (manufacturer < 0 || manufacturer > 255 || deviceType < 0 || deviceType > 255 || deviceId < 0 ||
        deviceId > 0xFFFFFF || mapCom < 0 || badArgument) {
        std::fprintf(stderr, "hartsim: a number is out of range\n");
        return 2;
    }
    if (descriptions.isEmpty())
        descriptions << GetExecutableFolder() + QStringLiteral("HartBase.xml")
                     << GetExecutableFolder() + QStringLiteral("HartN6.xml");
    for (qsizetype i = 0; i < descriptions.size(); ++i) {
        if (!simulator.LoadDescriptions(descriptions.at(i), i > 0))
            std::fprintf(stderr, "hartsim: %s cannot be read\n", qPrintable(descriptions.at(i)));
    }
    const std::uint8_t id[3] = {static_cast<std::uint8_t>(deviceId >> 16), static_cast<std::uint8_t>(deviceId >> 8),
                                static_cast<std::uint8_t>(deviceId)};
    simulator.SetIdentity(static_cast<std::uint8_t>(manufacturer), static_cast<std::uint8_t>(deviceType), id);
    simulator.SetPrimaryVariable(12.0f, 50.0f);
    QString error;
    if (!simulator.Start(&error)) {
        std::fprintf(stderr, "hartsim: no pseudo-terminal: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(simulator.SlavePath()));
    if (mapCom > 0) {
        CRegistry::WriteString(RegistryRoot::CurrentUser, QString::fromLatin1(kHartPortsKey),
                               QStringLiteral("COM%1").arg(mapCom), simulator.SlavePath());
        std::printf("COM %d now names %s\n", mapCom, qPrintable(simulator.SlavePath()));
    }
    std::fflush(stdout);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    while (!g_stop)
        ::pause();
    simulator.Stop();
    return 0;
}
