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
    return {};
}

QString CConsoleNotifier::GetSaveFileName(const QString&, const QString&, const QString&)
{
    return {};
}

QStringList CRecordingNotifier::Texts() const
{
    QStringList texts;
    for (const Box& box : boxes)
        texts << box.text;
    return texts;
}

int CRecordingNotifier::MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    boxes.push_back({text, caption, flags});
    if (answers.empty())
        return DefaultAnswer(flags);
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

QString CRecordingNotifier::GetOpenFileName(const QString&, const QString&, const QString&)
{
    if (fileAnswers.empty())
        return {};
    QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QString CRecordingNotifier::GetSaveFileName(const QString& title, const QString& path, const QString& filter)
{
    return GetOpenFileName(title, path, filter);
}

CScopedNotifier::CScopedNotifier(INotifier* notifier)
    : m_previous(g_notifier)
{
    g_notifier = notifier;
}

CScopedNotifier::~CScopedNotifier()
{
    g_notifier = m_previous;
}
