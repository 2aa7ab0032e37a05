// UpdateDatabase on the synthetic device databases (SyntheticTables.h) beside the time
// SQLite itself needs to read the same rows (its C interface on a connection set up as the
// core's, every column of every row of the four fixed queries and of each alpha-Ru table);
// "ratio" is the median load over the median read (goal at 200,000 devices: under 2).

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>

#include "DataLink.h"
#include "DatabaseConnection.h"
#include "DeviceDatabaseSettings.h"
#include "SyntheticTables.h"

namespace {

// Steps through every row of a statement and reads each column as the loader needs it;
// false when the statement cannot run.
bool ReadAll(sqlite3* database, const QByteArray& statement, QStringList* firstColumn = nullptr)
{
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(database, statement.constData(), static_cast<int>(statement.size()), &prepared, nullptr) !=
        SQLITE_OK)
        return false;
    double sum = 0.0;
    while (sqlite3_step(prepared) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(prepared); ++column) {
            if (sqlite3_column_type(prepared, column) == SQLITE_TEXT)
                sum += sqlite3_column_bytes(prepared, column) + *sqlite3_column_text(prepared, column);
            else
                sum += sqlite3_column_double(prepared, column);
        }
        if (firstColumn)
            *firstColumn << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(prepared, 0)));
    }
    benchmark::DoNotOptimize(sum);
    return sqlite3_finalize(prepared) == SQLITE_OK;
}

bool ReadWithSqlite(const QString& path)
{
    sqlite3* database = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &database, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(database);
        return false;
    }
    // Set up as the core sets up its connection.
    sqlite3_exec(database, CCoreDatabase::SqliteSettingsText().toUtf8().constData(), nullptr, nullptr, nullptr);
    QStringList tableNames;
    bool read = ReadAll(database, CCoreDatabase::DeviceQueryText().toUtf8()) &&
                ReadAll(database, CCoreDatabase::FamilyQueryText().toUtf8()) &&
                ReadAll(database, CCoreDatabase::CurveQueryText().toUtf8()) &&
                ReadAll(database, "SELECT TableName, Description FROM OSR_ARU_TABLES", &tableNames);
    for (const QString& name : tableNames)
        read = read && ReadAll(database, QStringLiteral("SELECT * FROM \"%1\" ORDER BY Delta").arg(name).toUtf8());
    sqlite3_close(database);
    return read;
}

void BM_UpdateDatabaseAgainstSqlite(benchmark::State& state)
{
    const QString path = state.range(0) == 0 ? QStringLiteral(OSR_SYNTHETIC_DEVICE_DATABASE)
                                             : QStringLiteral(OSR_SYNTHETIC_DEVICE_DATABASE_200K);
    OverrideExecutablePathForTesting(path.left(path.lastIndexOf('/') + 1) + "Ostrel32_Core");
    CCoreDatabase database;
    CCoreTables tables;
    CCoreModuleState moduleState;
    const bool opened = SUCCEEDED(database.Open());
    OverrideExecutablePathForTesting({});
    if (!opened) {
        state.SkipWithError("synthetic database cannot be opened");
        return;
    }
    std::vector<double> loads;
    std::vector<double> reads;
    for (auto _ : state) {
        HRESULT hr = E_FAIL;
        loads.push_back(SecondsOf([&] { hr = database.UpdateDatabase(tables, moduleState); }));
        bool read = false;
        reads.push_back(SecondsOf([&] { read = ReadWithSqlite(path); }));
        state.SetIterationTime(loads.back());
        if (hr != S_OK || !read) {
            state.SkipWithError("UpdateDatabase or the plain read failed");
            break;
        }
    }
    state.counters["devices"] = tables.DeviceCount();
    state.counters["alphaRuTables"] = tables.AruTableCount();
    state.counters["sqlite_ms"] = Median(reads) * 1e3;
    state.counters["ratio"] = Median(loads) / Median(reads);
}
BENCHMARK(BM_UpdateDatabaseAgainstSqlite)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What a program reads before a run to compare the installed database with the core's tables
// (DeviceDatabaseSettings::Content), on a connection of its own each time, so that nothing of
// an earlier read is taken.
void BM_DeviceDatabaseContent(benchmark::State& state)
{
    const QString path = state.range(0) == 0 ? QStringLiteral(OSR_SYNTHETIC_DEVICE_DATABASE)
                                             : QStringLiteral(OSR_SYNTHETIC_DEVICE_DATABASE_200K);
    for (auto _ : state) {
        CDatabaseConnection connection;
        DataLinkOptions options;
        options.readOnly = true;
        if (CDataLink::Open(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(path), connection, options) != S_OK) {
            state.SkipWithError("synthetic database cannot be opened");
            return;
        }
        const auto started = std::chrono::steady_clock::now();
        const QString content = DeviceDatabaseSettings::Content(connection.Database());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        if (content.isEmpty()) {
            state.SkipWithError("no content");
            return;
        }
    }
}
BENCHMARK(BM_DeviceDatabaseContent)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
