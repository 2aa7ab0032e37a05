// Prints the form a file name takes in the update list ("name" of each "updateentry"), one
// line per name given, for a publisher who writes the list:
//   uplift_scramble NAME...

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstring>

#include "TextScrambler.h"

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(argc < 2 ? stderr : stdout,
                     "usage: uplift_scramble NAME...\n"
                     "  prints each name (a path relative to the program folder, such as Reports\\A.xml)\n"
                     "  as the attribute \"name\" of an entry of UpliftList.xml holds it\n");
        return argc < 2 ? 2 : 0;
    }
    for (int i = 1; i < argc; ++i)
        std::printf("%s\n", ScrambleText(QString::fromLocal8Bit(argv[i])).toLocal8Bit().constData());
    return 0;
}
