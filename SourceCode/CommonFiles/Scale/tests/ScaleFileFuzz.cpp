// Fuzz loop of the scale definition reader under AddressSanitizer: mutated definitions are
// read, written, read again and must write the same bytes the second time.
//   scale_file_fuzz [--iterations N] [--seconds S] [--seed X] [--crash-dir D] seeds...
// An input that crashes is kept in the crash folder; keep it under tests/data/fuzz.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sanitizer/common_interface_defs.h>
#include <string>
#include <tinyxml.h>
#include <vector>

#include "AtomicFile.h"
#include "Scale.h"
#include "XmlFile.h"

namespace {

const std::string* g_currentInput = nullptr;
QString g_crashFolder;

void KeepCurrentInput()
{
    if (!g_currentInput || g_crashFolder.isEmpty())
        return;
    QDir().mkpath(g_crashFolder);
    const QString path = g_crashFolder + QStringLiteral("/crash-%1.ska").arg(std::hash<std::string>()(*g_currentInput));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(g_currentInput->data(), static_cast<qint64>(g_currentInput->size()));
    std::fprintf(stderr, "input kept in %s\n", qPrintable(path));
}

std::string Written(const CScale& scale)
{
    TiXmlDocument document;
    scale.WriteXml(AddXmlElement(&document, "scale"));
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.CStr();
}

void RunOne(const std::string& input)
{
    g_currentInput = &input;
    TiXmlDocument document;
    CScale scale;
    if (ParseXmlBuffer(input, &document) && document.RootElement())
        scale.ReadXml(document.RootElement());
    const std::string first = Written(scale);
    CScale again;
    if (!ParseXmlBuffer(first, &document) || !again.ReadXml(document.RootElement())) {
        std::fprintf(stderr, "scale file fuzz: a written scale could not be read\n");
        KeepCurrentInput();
        std::abort();
    }
    if (Written(again) != first) {
        std::fprintf(stderr, "scale file fuzz: writing what was read gave other bytes\n");
        KeepCurrentInput();
        std::abort();
    }
    g_currentInput = nullptr;
}

const char* const kTokens[] = {
    "<layer>", "</layer>", "<scaleobject type=\"LINE\" ", "<scaleobject type=\"CIRCLE\" ", "<scaleobject type=\"TEXT\" ",
    "<dynamicdata>", "<scaledata1 type=\"CIRCLE\">", "<scaledata2 type=\"LINE\">", "<rp type=\"VARIABLE\"/>",
    "alpha1=\"", "alpha2=\"", "radius=\"", "penwidth=\"", "color=\"#", "2147483647", "-2147483648", "99999999999",
    "1e308", "-1e308", "nan", "inf", "-720.5", "\"", "<", ">", "/>", "&#x41;", "&amp;", "\xE4\xFC",
};

std::string Mutate(std::string input, std::mt19937_64& random)
{
    auto below = [&](std::size_t n) { return n == 0 ? std::size_t(0) : std::size_t(random() % n); };
    for (int round = 0, rounds = 1 + static_cast<int>(below(6)); round < rounds; ++round) {
        const std::size_t at = below(input.size() + 1);
        switch (below(4)) {
        case 0:
            if (!input.empty())
                input[below(input.size())] = static_cast<char>(random());
            break;
        case 1:
            input.erase(at, 1 + below(32));
            break;
        case 2:
            input.insert(at, input.substr(below(input.size() + 1), 1 + below(512)));
            break;
        default:
            input.insert(at, kTokens[below(std::size(kTokens))]);
            break;
        }
    }
    if (input.size() > 256 * 1024)
        input.resize(256 * 1024);
    return input;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    long long iterations = 100000;
    double seconds = 60.0;
    std::uint64_t seed = 1;
    std::vector<std::string> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--iterations" && hasValue) {
            iterations = std::atoll(argv[++i]);
        } else if (argument == "--seconds" && hasValue) {
            seconds = std::atof(argv[++i]);
        } else if (argument == "--seed" && hasValue) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (argument == "--crash-dir" && hasValue) {
            g_crashFolder = QString::fromLocal8Bit(argv[++i]);
        } else {
            const QString path = QString::fromLocal8Bit(argv[i]);
            QStringList files{path};
            if (QFileInfo(path).isDir()) {
                files.clear();
                for (const QString& name : QDir(path).entryList(QDir::Files, QDir::Name))
                    files << QDir(path).filePath(name);
            }
            for (const QString& file : files)
                if (const auto content = ReadWholeFile(file))
                    seeds.emplace_back(content->constData(), static_cast<std::size_t>(content->size()));
        }
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "no seed files\n");
        return 2;
    }
    __sanitizer_set_death_callback(KeepCurrentInput);

    for (const std::string& input : seeds)
        RunOne(input);
    std::mt19937_64 random(seed);
    const auto start = std::chrono::steady_clock::now();
    long long done = 0;
    for (; done < iterations; ++done) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
            break;
        RunOne(Mutate(seeds[random() % seeds.size()], random));
    }
    std::printf("scale file fuzz: %lld inputs without a fault\n", done + static_cast<long long>(seeds.size()));
    return 0;
}
