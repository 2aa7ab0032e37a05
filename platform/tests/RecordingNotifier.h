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
