#pragma once
// A notifier for tests: records every box and answers from queues (the default button, or
// no file, when a queue is empty).

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "Notifier.h"

class CRecordingNotifier : public INotifier
{
public:
    struct Box
    {
        QString text;
        QString caption;
        unsigned flags = 0;
    };

    int MessageBox(const QString& text, const QString& caption, unsigned flags) override;
    QString GetOpenFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString GetSaveFileName(const QString& title, const QString& path, const QString& filter) override;

    // The texts of the boxes shown, in order.
    QStringList Texts() const;

    std::vector<Box> boxes;
    std::deque<int> answers;
    std::deque<QString> fileAnswers;
};

// A notifier of a test that acts on the boxes itself (looks under them, shows real ones, sends a
// signal) and leaves the file dialogs to the recording notifier.
class CBoxActingNotifier : public INotifier
{
public:
    explicit CBoxActingNotifier(CRecordingNotifier& record) : m_record(record) {}
    QString GetOpenFileName(const QString& title, const QString& folder, const QString& filter) override
    {
        return m_record.GetOpenFileName(title, folder, filter);
    }
    QString GetSaveFileName(const QString& title, const QString& path, const QString& filter) override
    {
        return m_record.GetSaveFileName(title, path, filter);
    }

protected:
    CRecordingNotifier& m_record;
};
