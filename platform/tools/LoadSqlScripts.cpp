// Loads SQL scripts written for sqlite3 into the database a data link file names, translated
// for its engine; the sample device and substance databases go onto a PostgreSQL server so.
//   osr_load_sql <data link file> [--schema <name>] <script.sql>...
// An SQLite file that does not exist yet is made. On PostgreSQL, --schema puts the tables
// into that schema and adds it to the database's search path.

#include <QCoreApplication>
#include <cstdio>

#include "DataLink.h"
#include "SqlHelpers.h"

namespace {

int Fail(const QString& text)
{
    std::fprintf(stderr, "osr_load_sql: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty())
        return Fail("usage: osr_load_sql <data link file> [--schema <name>] <script.sql>...");
    const QString dataLink = arguments.takeFirst();
    QString schema;
    if (arguments.size() >= 2 && arguments.first() == "--schema") {
        arguments.removeFirst();
        schema = arguments.takeFirst();
    }
    if (arguments.isEmpty())
        return Fail("no script given");

    DataLinkOptions options;
    options.createMissingFile = true;
    CDatabaseConnection connection;
    const HRESULT opened = CDataLink::OpenFile(dataLink, connection, options);
    if (FAILED(opened))
        return Fail(
            QString("cannot open the database of %1: 0x%2").arg(dataLink).arg(unsigned(opened), 8, 16, QChar('0')));
    if (!schema.isEmpty() && EngineOf(connection.Database()) != SqlEngine::PostgreSQL)
        std::fprintf(stderr, "osr_load_sql: --schema applies to PostgreSQL only; ignored\n");
    QString failure;
    const HRESULT loaded = LoadSqlScripts(connection.Database(), schema, arguments, &failure);
    if (FAILED(loaded))
        return Fail(QString("0x%1 %2").arg(unsigned(loaded), 8, 16, QChar('0')).arg(failure));
    return 0;
}
