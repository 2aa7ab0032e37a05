// Fuzz target of the order-file reader. Every input goes through the reader; what it
// accepts must be written, read back and written again to the same bytes.
//
// Without libFuzzer (gcc): a mutation loop over seed files under AddressSanitizer:
//   commonfiles_orderfile_fuzz [--iterations N] [--seconds S] [--seed X] [--crash-dir D] seeds...
// An input that crashes is written to the crash folder; keep it under tests/data/fuzz.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sanitizer/common_interface_defs.h>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "CommonFilesStrings.h"
#include "FixedText.h"
#include "Notifier.h"
#include "OrderDocument.h"
#include "UserUnits.h"

namespace {

class CSilentNotifier : public INotifier
{
public:
    int MessageBox(const QString&, const QString&, unsigned flags) override { return DefaultAnswer(flags); }
    QString GetOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

const std::string* g_currentInput = nullptr;
QString g_crashFolder;

void KeepCurrentInput()
{
    if (!g_currentInput || g_crashFolder.isEmpty())
        return;
    QDir().mkpath(g_crashFolder);
    const QString path = g_crashFolder + QStringLiteral("/crash-%1.xml").arg(std::hash<std::string>()(*g_currentInput));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(g_currentInput->data(), static_cast<qint64>(g_currentInput->size()));
    std::fprintf(stderr, "input kept in %s\n", qPrintable(path));
}

void Fail(const char* what)
{
    std::fprintf(stderr, "order file fuzz: %s\n", what);
    KeepCurrentInput();
    std::abort();
}

QString ScratchFile(const char* name)
{
    return QDir::tempPath() + QStringLiteral("/osr_orderfile_fuzz_%1_%2").arg(QCoreApplication::applicationPid()).arg(name);
}

void RemoveScratchFiles()
{
    QFile::remove(ScratchFile("first.xml"));
    QFile::remove(ScratchFile("second.xml"));
}

void RunOne(const std::string& input)
{
    static CSilentNotifier notifier;
    static const bool initialised = [] {
        SetNotifier(&notifier);
        RegisterCommonFilesStrings();
        std::atexit(RemoveScratchFiles);
        return true;
    }();
    (void)initialised;
    g_currentInput = &input;

    CUserUnits units;
    COrderDocument document;
    document.UserUnits = &units;
    units.Document = &document;
    if (!document.LoadXmlBuffer(input))
        return;
    // Remarks of blanks only are dropped by the reader; start from what it keeps.
    if (FixedTextBytes(document.Header.Remarks).find_first_not_of(" \t\r\n") == std::string_view::npos)
        CopyFixedText(document.Header.Remarks, "");

    static const QString first = ScratchFile("first.xml");
    static const QString second = ScratchFile("second.xml");
    if (!document.SaveXml(first, false))
        Fail("an accepted order could not be written");
    COrderDocument again;
    again.UserUnits = &units;
    if (!again.LoadXml(first))
        Fail("a written order could not be read");
    if (!again.SaveXml(second, false))
        Fail("a read order could not be written");
    if (ReadWholeFile(first) != ReadWholeFile(second))
        Fail("writing what was read gave other bytes");
    g_currentInput = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RunOne(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}

#ifndef OSR_LIBFUZZER

namespace {

const char* const kTokens[] = {
    "<Calculation>", "</Calculation>", "<Substance>", "</Substance>", "<Reference>", "<Temperature/>",
    "<Pressure Reference=\"", "<MaxFlow Value=\"", "<Results NumData=\"", "</Results>", "<ResultData Delta=\"",
    "<scales>", "<scale>", "<scalevariables>", "<variable name=\"", "<scaledata idx=\"", "<point q=\"",
    "<Device ", "<Security>", "<Revision Date=\"", "<Comission>", "</Comission>", "Version=\"0.1\"", "Version=\"",
    "\"", "'", "=", "<", ">", "/>", "</", "&#x", "&#x41;", "&#0;", "&amp;", "&lt;", "&#xE4;", "<![CDATA[", "]]>",
    "<!--", "-->", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "\xEF\xBB\xBF", "999999999", "2147483647",
    "-2147483648", "4294967296", "100001", "-1", "1e308", "-1e308", "1e-320", "nan", "inf", "0x1p3",
    "2026-02-30 25:61:61", "0000-00-00 00:00:00", "\xE4\xF6\xFC\xDF\xB3", "\r\n", "\t", "   ",
};
const char kBytes[] = "<>/\"'=&#;x0123456789-.eE \t\r\n\xFF\xE4\x80";

std::string Mutate(std::string input, const std::vector<std::string>& seeds, std::mt19937_64& random)
{
    auto below = [&](std::size_t n) { return n == 0 ? std::size_t(0) : std::size_t(random() % n); };
    const int rounds = 1 + static_cast<int>(below(8));
    for (int round = 0; round < rounds; ++round) {
        const std::size_t at = below(input.size() + 1);
        switch (below(7)) {
        case 0:
            if (!input.empty())
                input[below(input.size())] ^= static_cast<char>(1u << below(8));
            break;
        case 1:
            if (!input.empty())
                input[below(input.size())] = kBytes[below(sizeof kBytes - 1)];
            break;
        case 2:
            input.erase(at, 1 + below(64));
            break;
        case 3: {
            const std::size_t from = below(input.size() + 1);
            input.insert(at, input.substr(from, 1 + below(256)));
            break;
        }
        case 4:
        case 5:
            input.insert(at, kTokens[below(std::size(kTokens))]);
            break;
        default: {
            const std::string& other = seeds[below(seeds.size())];
            const std::size_t from = below(other.size() + 1);
            input.insert(at, other.substr(from, 1 + below(512)));
            break;
        }
        }
        if (input.size() > 256 * 1024)
            input.resize(256 * 1024);
    }
    return input;
}

std::vector<std::string> ReadSeeds(const std::vector<QString>& paths)
{
    std::vector<std::string> seeds;
    for (const QString& path : paths) {
        QStringList files;
        if (QFileInfo(path).isDir()) {
            for (const QString& name : QDir(path).entryList(QDir::Files, QDir::Name))
                files << QDir(path).filePath(name);
        } else {
            files << path;
        }
        for (const QString& file : files)
            if (const auto content = ReadWholeFile(file))
                seeds.emplace_back(content->constData(), static_cast<std::size_t>(content->size()));
    }
    return seeds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    long long iterations = 100000;
    double seconds = 60.0;
    std::uint64_t seed = 1;
    std::vector<QString> seedPaths;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--iterations" && hasValue)
            iterations = std::atoll(argv[++i]);
        else if (argument == "--seconds" && hasValue)
            seconds = std::atof(argv[++i]);
        else if (argument == "--seed" && hasValue)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (argument == "--crash-dir" && hasValue)
            g_crashFolder = QString::fromLocal8Bit(argv[++i]);
        else
            seedPaths.push_back(QString::fromLocal8Bit(argv[i]));
    }
    const std::vector<std::string> seeds = ReadSeeds(seedPaths);
    if (seeds.empty()) {
        std::fprintf(stderr, "no seed files\n");
        return 2;
    }
    __sanitizer_set_death_callback(KeepCurrentInput);

    // The seeds themselves first, then mutations of them.
    for (const std::string& input : seeds)
        RunOne(input);
    std::mt19937_64 random(seed);
    const auto start = std::chrono::steady_clock::now();
    long long done = 0;
    for (; done < iterations; ++done) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
            break;
        RunOne(Mutate(seeds[random() % seeds.size()], seeds, random));
    }
    std::printf("order file fuzz: %lld inputs without a fault\n", done + static_cast<long long>(seeds.size()));
    return 0;
}

#endif
