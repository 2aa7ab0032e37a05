// Build step for string tables: checks a table text and writes either a language string
// module or a C++ source that adds the table to the program's built-in strings.
//   osr_string_tool module <version> <table.txt>... <out.lng>  (tables joined in order)
//   osr_string_tool builtin <table.txt> <out.cpp>

#include <QCoreApplication>
#include <cstdio>

#include "AtomicFile.h"
#include "StringModule.h"

namespace {

int Fail(const QString& text)
{
    std::fprintf(stderr, "osr_string_tool: %s\n", qPrintable(text));
    return 1;
}

QByteArray BuiltinSource(const QByteArray& table)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < table.size(); ++i) {
        bytes += QByteArray::number(static_cast<unsigned char>(table[i])) + ',';
        if (i % 24 == 23)
            bytes += '\n';
    }
    return "// Generated from a string table text; do not edit.\n"
           "#include \"StringModule.h\"\n\n"
           "namespace {\n"
           "const unsigned char kTable[] = {\n" +
           bytes +
           "0};\n"
           "const bool kRegistered = CStringModule::ParseTable(\n"
           "    QByteArray::fromRawData(reinterpret_cast<const char*>(kTable), sizeof kTable - 1),\n"
           "    BuiltinStringTable());\n"
           "} // namespace\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool module = args.size() >= 5 && args[1] == QLatin1String("module");
    const bool builtin = args.size() == 4 && args[1] == QLatin1String("builtin");
    if (!module && !builtin)
        return Fail(QStringLiteral("usage: module <version> <table>... <out> | builtin <table> <out>"));
    const QStringList sources = module ? args.mid(3, args.size() - 4) : args.mid(2, 1);
    QByteArray table;
    for (const QString& source : sources) {
        const std::optional<QByteArray> text = ReadWholeFile(source);
        if (!text)
            return Fail(QStringLiteral("cannot read %1").arg(source));
        QString error;
        CStringTable check;
        if (!CStringModule::ParseTable(*text, check, &error))
            return Fail(source + ": " + error);
        table += *text;
        if (!table.endsWith('\n'))
            table += '\n';
    }
    QString error;
    const QByteArray output = module ? CStringModule::Build(table, args[2]) : BuiltinSource(table);
    if (!WriteFileAtomically(args.last(), output, &error))
        return Fail(error);
    return 0;
}
