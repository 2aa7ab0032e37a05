// Saves orders into the production database from a process of its own, for the tests of
// concurrent saves and of a process killed in the middle of a save.
//
// productiondb_writer <data link file> <serial number> <variant> <other variant> <count>
// saves the two variants in turn, count times (0: until killed), and writes "saved <n>"
// after each save. Exit code 0 when every save succeeded.

#include <QCoreApplication>
#include <cstdio>

#include "OsrProductionDb.h"
#include "ProductionDbTestSupport.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: productiondb_writer <udl> <serial> <variant> <other variant> <count>\n");
        return 2;
    }
    const int variants[2] = {std::atoi(argv[3]), std::atoi(argv[4])};
    const int count = std::atoi(argv[5]);
    const COrderDocument orders[2] = {MakeWriterOrder(argv[2], variants[0]), MakeWriterOrder(argv[2], variants[1])};
    OsrProductionDb db;
    if (FAILED(db.Open(QString::fromLocal8Bit(argv[1])))) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 2;
    }
    for (int n = 0; count == 0 || n < count; ++n) {
        if (!db.SaveOrder(&orders[n % 2])) {
            std::fprintf(stderr, "save %d failed\n", n);
            return 1;
        }
        std::printf("saved %d\n", n);
        std::fflush(stdout);
    }
    return 0;
}
