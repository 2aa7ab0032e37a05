// Fuzz target of the HART readers. Every input is parsed as a driver description, each command
// it defines copied, filled from text and read back; as "Hart.cfg", whose accepted settings must
// survive a write and a read; and, as received bytes, by the answer parser.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <tinyxml.h>
#include <vector>

#include "FuzzTarget.h"
#include "HartDriver.h"
#include "HartFrame.h"
#include "HartPort.h"
#include "Registry.h"
#include "XmlFile.h"

namespace {

// Scratch folder created in LLVMFuzzerInitialize. It receives the written Hart.cfg and the
// registry stores, so it must exist before any input runs.
QTemporaryDir* g_scratch = nullptr;

void ExerciseCommands(const TiXmlElement* root)
{
    CHartDriver driver;
    // The same tree is parsed with both flag values, so both paths of ParseDriverData see every
    // input.
    driver.ParseDriverData(root, FALSE);
    driver.ParseDriverData(root, TRUE);
    // Texts every field is set to: a decimal comma, a date, a long string and a negative number.
    const QString texts[] = {QStringLiteral("12,5"), QStringLiteral("24.12.2005"), QStringLiteral("ABCDEFGHIJKL"),
                             QStringLiteral("-1")};
    for (int number = 0; number < CHartDriver::kCommandSlots; ++number) {
        CHartCommand command;
        if (!driver.GetCommand(number, command))
            continue;
        std::uint8_t frame[kHartBufferSize];
        int room = sizeof frame;
        command.CopyRequestOut(frame, room);
        // One byte longer than the response and filled with 0xA5, while only GetResponseSize bytes
        // are passed in.
        const std::vector<std::uint8_t> answer(static_cast<std::size_t>(command.GetResponseSize()) + 1, 0xA5);
        command.CopyResponseIn(answer.data(), command.GetResponseSize());
        // Loops over a copy of the fields, so setting values cannot disturb the iteration.
        for (const CHartField& field : std::vector<CHartField>(command.fields)) {
            for (const QString& selector :
                 {QString(), QStringLiteral(".Byte1"), QStringLiteral(".Bit7"), QStringLiteral(".Byte9Bit9")}) {
                QString text;
                command.GetValueText(field.name + selector, text);
                for (const QString& value : texts)
                    command.SetValueText(field.name + selector, value);
            }
        }
        // Exercises copy assignment on a command whose values were just set.
        CHartCommand copy;
        copy = command;
        driver.Translate(command.description);
    }
}

void ExercisePortSettings(const TiXmlElement* root)
{
    CHartPort port;
    // Input with no accepted settings is not checked further.
    if (!port.ParseConfig(root))
        return;
    const QString path = g_scratch->filePath(QStringLiteral("Hart.cfg"));
    port.SaveConfig(path);
    CHartPort again;
    if (!again.LoadConfig(path))
        FuzzFail("written settings could not be read");
    // The ten settings that must come back unchanged from the file.
    const auto settings = [](const CHartPort& p) {
        return std::vector<int>{p.comNumber, p.baud,           p.parity,       p.dataBits,      p.stopBits,
                                p.rwTimeout, p.delayAfterSend, p.preambleByte, p.preambleCount, p.showPreambles};
    };
    if (settings(port) != settings(again))
        FuzzFail("settings changed on their way through the file");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Static so the application and the folder live for the whole run.
    static QCoreApplication application(*argc, *argv);
    // The port reads per-user settings; never the user's own.
    static QTemporaryDir scratch;
    g_scratch = &scratch;
    // Points the per-user and machine registry stores into the scratch folder, so all registry
    // reads and writes stay there.
    qputenv("OSR_REGISTRY_ROOT", scratch.path().toLocal8Bit());
    CRegistry::MoveMachineStore(scratch.path() + "/machine");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CHartPort port;
    // Answers are parsed from at most kHartBufferSize bytes. Command 0, whose answers may come
    // from any address, and command 3 are both tried.
    const int count = static_cast<int>(std::min<std::size_t>(size, kHartBufferSize));
    for (std::uint8_t command : {0, 3}) {
        ParseHartAnswer(data, count, port, command);
        // FindHartAnswer must never report more bytes consumed than it was given.
        if (FindHartAnswer(data, count, port, command).consumed > count)
            FuzzFail("an answer read past the received bytes");
    }

    TiXmlDocument document;
    // The whole input, not the clamped count, is read as XML; input that is not XML ends here.
    if (!ParseXmlBuffer(std::string(reinterpret_cast<const char*>(data), size), &document))
        return 0;
    ExerciseCommands(document.FirstChildElement("hartdriver"));
    ExercisePortSettings(document.FirstChildElement("hartconfig"));
    return 0;
}
