// hartsim: a HART field device on a pseudo-terminal, to use the programs without hardware.
// "hartsim --help" lists the options (CHartSimulatorOptions).

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "HartPort.h"
#include "HartSimulator.h"
#include "HartSimulatorOptions.h"
#include "ProgramFolder.h"
#include "Registry.h"

namespace {

// Written by the signal handler and read by the loop in main. A volatile sig_atomic_t is the type
// a handler may set.
volatile std::sig_atomic_t g_stop = 0;

void RequestStop(int)
{
    g_stop = 1;
}

} // namespace

// The exit code is 0 for help or a normal stop, 2 for bad arguments or settings, and 1 when no
// pseudo-terminal can be opened.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    CHartSimulatorOptions options;
    switch (options.Parse(application.arguments().mid(1))) {
    case CHartSimulatorOptions::Outcome::Help:
        std::printf("%s", qPrintable(CHartSimulatorOptions::HelpText()));
        return 0;
    case CHartSimulatorOptions::Outcome::Error:
        std::fprintf(stderr, "hartsim: %s\n", qPrintable(options.Error()));
        return 2;
    case CHartSimulatorOptions::Outcome::Run:
        break;
    }
    CHartSimulator simulator;
    QStringList warnings;
    QString error;
    const bool applied = options.Apply(simulator, GetExecutableFolder(), warnings, error);
    // The warnings about unreadable description files are printed even when Apply fails.
    for (const QString& warning : warnings)
        std::fprintf(stderr, "hartsim: %s\n", qPrintable(warning));
    if (!applied) {
        std::fprintf(stderr, "hartsim: %s\n", qPrintable(error));
        return 2;
    }
    if (!simulator.Start(&error)) {
        std::fprintf(stderr, "hartsim: no pseudo-terminal: %s\n", qPrintable(error));
        return 1;
    }
    // The terminal's path is the first line printed, and the flush below sends it at once even
    // when stdout is a pipe.
    std::printf("%s\n", qPrintable(simulator.SlavePath()));
    // The default of 0 leaves the registry alone.
    if (options.MapCom() > 0) {
        CRegistry::WriteString(RegistryRoot::CurrentUser, QString::fromLatin1(kHartPortsKey),
                               QStringLiteral("COM%1").arg(options.MapCom()), simulator.SlavePath());
        std::printf("COM %d now names %s\n", options.MapCom(), qPrintable(simulator.SlavePath()));
    }
    std::fflush(stdout);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    // pause sleeps until a handled signal arrives. The flag is then checked again before the
    // simulator is stopped.
    while (!g_stop)
        ::pause();
    simulator.Stop();
    return 0;
}
