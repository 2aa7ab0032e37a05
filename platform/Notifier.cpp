/*
 * Keeps one process-wide notifier pointer and falls back to a console notifier built on first use;
 * CScopedNotifier swaps the pointer for the length of a scope.
 */
#include "Notifier.h"

#include <cstdio>

namespace {
INotifier* g_notifier = nullptr;

INotifier* ConsoleNotifier()
{
    static CConsoleNotifier notifier;
    return &notifier;
}
} // namespace

INotifier& GetNotifier()
{
    return g_notifier ? *g_notifier : *ConsoleNotifier();
}

void SetNotifier(INotifier* notifier)
{
    g_notifier = notifier;
}

int DefaultAnswer(unsigned flags)
{
    const bool second = (flags & MB_DEFBUTTON2) != 0;
    // The low four bits pick the button set: MB_YESNOCANCEL|MB_DEFBUTTON2 (0x103) gives 3 with the
    // second button, so the answer is IDNO.
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        return second ? IDCANCEL : IDOK;
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return second ? IDNO : IDYES;
    default:
        return IDOK;
    }
}

int CConsoleNotifier::MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    return DefaultAnswer(flags);
}

QString CConsoleNotifier::GetOpenFileName(const QString&, const QString&, const QString&)
{
    // Empty text is the cancelled answer, so a console run declines every file dialog.
    return {};
}

QString CConsoleNotifier::GetSaveFileName(const QString&, const QString&, const QString&)
{
    return {};
}

// Scopes must end in the reverse order they began, since each one restores only the pointer it
// saw.
CScopedNotifier::CScopedNotifier(INotifier* notifier) : m_previous(g_notifier)
{
    g_notifier = notifier;
}

CScopedNotifier::~CScopedNotifier()
{
    g_notifier = m_previous;
}
