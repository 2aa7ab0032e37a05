// Sets or clears the access words of the calibration program; for administrators, since
// the words are machine-wide settings that only they can write.
//   ostrel_access set 1|2     asks the new word twice, without echo
//   ostrel_access clear 1|2
//   ostrel_access status

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "AccessWords.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: ostrel_access set 1|2 | clear 1|2 | status\n"
                         "  level 1: expert, level 2: administrator\n");
    return 2;
}

// One line from the terminal without echo (or from a pipe as it comes).
std::string ReadSecretLine(const char* prompt)
{
    // The prompt and the echo switch apply only to a terminal; from a pipe no prompt is written
    // and the line is read as it comes.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "%s", prompt);
        std::fflush(stderr);
        // Only the echo flag is cleared, in a copy, so the saved settings can be put back
        // unchanged after the read; TCSAFLUSH also drops input typed before the switch.
        tcgetattr(STDIN_FILENO, &saved);
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter key was not echoed, so a newline is written to keep the next prompt on its own
        // line.
        std::fprintf(stderr, "\n");
    }
    // A line ending in CR LF loses its CR, so "abc\r" and "abc" compare equal.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

void Wipe(std::string& text)
{
    // The zeros are written through a volatile pointer so they are not dropped as dead stores;
    // clear() alone would leave the characters in the buffer.
    volatile char* data = text.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        data[i] = 0;
    text.clear();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // mid(1) drops the program name, so args holds only the subcommand and its level.
    const QStringList args = application.arguments().mid(1);
    // "status" is accepted only with no further argument, and it prints both levels.
    if (args.size() == 1 && args[0] == QLatin1String("status")) {
        for (int level : {1, 2})
            std::printf("%d: %s\n", level, CAccessWords::IsSet(level) ? "set" : "not set");
        return 0;
    }
    if (args.size() != 2 || (args[0] != QLatin1String("set") && args[0] != QLatin1String("clear")))
        return Usage();
    bool ok = false;
    // toInt rejects text such as "x", and the range check rejects numbers such as 3, so only 1 or
    // 2 get past.
    const int level = args[1].toInt(&ok);
    if (!ok || (level != 1 && level != 2))
        return Usage();

    QString error;
    if (args[0] == QLatin1String("clear")) {
        if (!CAccessWords::ClearWord(level, &error)) {
            std::fprintf(stderr, "ostrel_access: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("The access word of level %d is cleared.\n", level);
        return 0;
    }
    std::string word = ReadSecretLine("New access word: ");
    std::string again = ReadSecretLine("Repeat it: ");
    // The QString is copied before the wipe, so it still holds the word after both buffers are
    // zeroed, including when the entries differ.
    const bool same = word == again;
    const QString text = QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
    Wipe(word);
    Wipe(again);
    if (!same) {
        std::fprintf(stderr, "ostrel_access: the two entries differ; nothing changed\n");
        return 1;
    }
    if (!CAccessWords::SetWord(level, text, &error)) {
        std::fprintf(stderr, "ostrel_access: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("The access word of level %d is set.\n", level);
    return 0;
}
