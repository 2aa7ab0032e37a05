// Fuzz loop of the HART readers under the sanitizers: mutated description files are parsed
// and every command they define is copied, filled from text and read back; the same inputs go
// through the "Hart.cfg" reader and, as received bytes, through the answer parser.
//   hart_description_fuzz [--iterations N] [--seconds S] [--seed X] [--crash-dir D] seeds...
// An input that crashes is written to the crash folder; keep it under tests/data/fuzz.

#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <random>
#include <sanitizer/common_interface_defs.h>
#include <string>
#include <tinyxml.h>
#include <vector>

#include "HartDriver.h"
#include "HartFrame.h"
#include "HartPort.h"
#include "XmlFile.h"

namespace {

const std::string* g_currentInput = nullptr;
QString g_crashFolder;

void KeepCurrentInput()
{
    if (g_currentInput && !g_crashFolder.isEmpty()) {
        // Does nothing unless a crash folder was given and an input is being run. It is called
        // from the sanitizer death callback, so it must not depend on state that Exercise may have
        // left broken.
        QDir().mkpath(g_crashFolder);
        // The name comes from std::hash of the content, so the same crashing input found twice
        // overwrites one file instead of adding another. The .xml suffix is used even when the
        // bytes are not XML.
        QFile file(g_crashFolder + QStringLiteral("/crash-%1.xml").arg(std::hash<std::string>()(*g_currentInput)));
        if (file.open(QIODevice::WriteOnly))
            file.write(g_currentInput->data(), static_cast<qint64>(g_currentInput->size()));
    }
}

void Exercise(const std::string& input)
{
    CHartPort port;
    const auto* received = reinterpret_cast<const std::uint8_t*>(input.data());
    // Inputs longer than kHartBufferSize are cut to that many bytes, so the answer parser is never
    // handed more than one buffer's worth.
    const int count = static_cast<int>(std::min<std::size_t>(input.size(), kHartBufferSize));
    // Every input, XML or not, is first fed to the answer parser as raw received bytes, once for
    // command 0 and once for command 3.
    for (std::uint8_t command : {0, 3})
        ParseHartAnswer(received, count, port, command);

    TiXmlDocument document;
    // Inputs that are not well-formed XML stop here. Everything below needs a document.
    if (!ParseXmlBuffer(input, &document))
        return;
    // FirstChildElement returns null when the element is absent, so the readers are also run with
    // a null element.
    port.ParseConfig(document.FirstChildElement("hartconfig"));
    CHartDriver driver;
    // The same element is read twice, first with FALSE and then with TRUE, so the second pass runs
    // over commands the first pass already stored.
    driver.ParseDriverData(document.FirstChildElement("hartdriver"), FALSE);
    driver.ParseDriverData(document.FirstChildElement("hartdriver"), TRUE);
    // These texts are given to every field whatever its type: a comma decimal, a date, a
    // 12-character string and a negative number.
    const QString texts[] = {QStringLiteral("12,5"), QStringLiteral("24.12.2005"), QStringLiteral("ABCDEFGHIJKL"),
                             QStringLiteral("-1")};
    for (int number = 0; number < CHartDriver::kCommandSlots; ++number) {
        CHartCommand command;
        if (!driver.GetCommand(number, command))
            continue;
        std::uint8_t frame[2048];
        int room = sizeof frame;
        command.CopyRequestOut(frame, room);
        // The buffer is one byte longer than the response and filled with a non-zero pattern. With
        // a response size of 0 it still holds one byte, so data() points to real memory.
        std::vector<std::uint8_t> answer(static_cast<std::size_t>(command.GetResponseSize()) + 1, 0xA5);
        command.CopyResponseIn(answer.data(), command.GetResponseSize());
        // The loop runs over a copy of the field list, so it does not depend on command.fields
        // staying unchanged while values are set.
        for (const CHartField& field : std::vector<CHartField>(command.fields)) {
            // The selectors are the field itself, a byte, a bit, and a byte/bit pair whose indexes
            // are out of range for small fields.
            for (const QString& selector : {QString(), QStringLiteral(".Byte1"), QStringLiteral(".Bit7"),
                                            QStringLiteral(".Byte9Bit9")}) {
                QString text;
                command.GetValueText(field.name + selector, text);
                for (const QString& value : texts)
                    command.SetValueText(field.name + selector, value);
            }
        }
        CHartCommand copy;
        copy = command;
        driver.Translate(command.description);
    }
}

std::string Mutate(std::string input, std::mt19937& random)
{
    static const char* const tokens[] = {"<field name=\"X.Byte1\" type=\"INT32\" size=\"2\"/>", "size=\"255\"",
                                         "type=\"DATE\"", "type=\"PACKED_ASCII\"", "id=\"255\"", "id=\"256\"",
                                         "<command id=\"3\">", "</command>", "isinrequest=\"YES\"", "\"", "<", ">"};
    // Each input gets 1 to 4 random edits: overwrite a byte, erase up to 15 characters, insert a
    // token, or copy up to 63 characters of the input to another place.
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int step = 0; step < steps; ++step) {
        // For an empty input the position is 0. Insert and erase at position 0 of an empty string
        // are both valid.
        const std::size_t at = input.empty() ? 0 : random() % input.size();
        switch (random() % 4) {
        case 0:
            if (!input.empty())
                input[at] = static_cast<char>(random());
            break;
        case 1:
            input.erase(at, random() % 16);
            break;
        case 2:
            input.insert(at, tokens[random() % std::size(tokens)]);
            break;
        default:
            // The start is drawn from 0 to size inclusive, so a start equal to size gives an empty
            // piece instead of throwing. The length is clamped by substr.
            input.insert(at, input.substr(random() % (input.size() + 1), random() % 64));
            break;
        }
    }
    return input;
}

} // namespace

int main(int argc, char** argv)
{
    long iterations = 1000;
    double seconds = 10;
    unsigned seed = 1;
    std::vector<std::string> seeds;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--iterations") && i + 1 < argc)
            iterations = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = static_cast<unsigned>(std::atol(argv[++i]));
        else if (!std::strcmp(argv[i], "--crash-dir") && i + 1 < argc)
            g_crashFolder = QString::fromLocal8Bit(argv[++i]);
        else {
            // An argument that is not an option is a seed. A folder contributes every regular file
            // in it. Otherwise a one-element list with an empty name stands for the argument
            // itself as a file path.
            const QDir folder(QString::fromLocal8Bit(argv[i]));
            const QStringList files = folder.exists() ? folder.entryList(QDir::Files) : QStringList{QString()};
            for (const QString& name : files) {
                QFile file(name.isEmpty() ? QString::fromLocal8Bit(argv[i]) : folder.filePath(name));
                // Files that cannot be opened are skipped without a message.
                if (file.open(QIODevice::ReadOnly))
                    seeds.push_back(file.readAll().toStdString());
            }
        }
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "no seed files\n");
        return 2;
    }
    __sanitizer_set_death_callback(KeepCurrentInput);
    // With a fixed seed and the same seed files, the same sequence of mutated inputs is produced.
    std::mt19937 random(seed);
    // The deadline is taken before the seeds run, so the time spent on seeds counts against the
    // time budget.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (const std::string& input : seeds) {
        g_currentInput = &input;
        Exercise(input);
    }
    long done = 0;
    // Whichever limit is reached first ends the loop. For example, --iterations 0 runs only the
    // seeds.
    for (; done < iterations && std::chrono::steady_clock::now() < end; ++done) {
        const std::string input = Mutate(seeds[random() % seeds.size()], random);
        g_currentInput = &input;
        Exercise(input);
    }
    // The count covers mutated inputs only; seeds are not included.
    std::printf("%ld inputs\n", done);
    return 0;
}
