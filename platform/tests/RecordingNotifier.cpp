/*
 * Records each message box and answers it from the queued answers in order, falling back to the
 * flags' default answer once the queue is empty. File dialogs take the next queued file name, or
 * none.
 */
#include "RecordingNotifier.h"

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
    // Save dialogs share the open dialogs' queue.
    return GetOpenFileName(title, path, filter);
}
