// A program that uses the HTML controls as the selection program does: its own log and
// language module must be the ones the library's code writes to and reads from.
#include <QGuiApplication>
#include <cstdio>

#include "HtmlLinkOpener.h"
#include "HtmlTipListCtrl.h"
#include "ResourceStrings.h"
#include "TraceLog.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    QGuiApplication app(argc, argv);
    g_traceLog.SetLevel(LOGLEVEL_TRACE);
    if (!g_traceLog.Open(argv[1]))
        return 3;

    RegisterHtmlControlsStrings();
    const bool builtinShared = BuiltinStringTable().Contains(IDS_HTML_TIP_MORE_INFORMATION);
    CStringTable english;
    english.Set(IDS_HTML_TIP_MORE_INFORMATION, "For more information on the device, right-click.");
    SetCurrentResourceModule(&english);
    const bool moduleShared = CHtmlTipListCtrl::DefaultTipText("X").endsWith("right-click.");
    SetCurrentResourceModule(nullptr);

    OpenHtmlLinkTarget("exec:probe");
    g_traceLog.Close();
    std::printf("builtin %d module %d\n", builtinShared, moduleShared);
    return builtinShared && moduleShared ? 0 : 1;
}
