#pragma once
// Works the substance dialog as a person does: the opener button is clicked, and once the
// dialog is the modal window the given steps run in it (they end it, e.g. with OK).

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "SubstanceDlg.h"

// Whether the dialog came up and the steps ran.
inline bool DriveSubstanceDialog(QPushButton* opener, const std::function<void(CSubstanceDlg&)>& steps)
{
    bool ran = false;
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* dialog = qobject_cast<CSubstanceDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        ran = true;
        steps(*dialog);
    });
    timer->start();
    QTest::mouseClick(opener, Qt::LeftButton);
    return ran;
}

// Replaces the text of one of the dialog's edits, as typing over its selection does.
inline void TypeInSubstanceDialog(CSubstanceDlg& dialog, int id, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(dialog.Control(id));
    edit->selectAll();
    edit->insert(text);
}
