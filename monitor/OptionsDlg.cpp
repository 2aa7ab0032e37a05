/*
 * Shows the schedule's interval as editable text and the next update time in a date-time picker.
 * On OK it hands both values to ApplyOptions and closes only when they are Taken. Otherwise a box
 * names the problem, and the entered values stay in the dialog for correction. The schedule is
 * changed in place, so nothing needs to be copied back after exec returns.
 */
#include "OptionsDlg.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "MonitorSchedule.h"
#include "Notifier.h"

COptionsDlg::COptionsDlg(CMonitorSchedule& schedule, QWidget* parent) : QDialog(parent), m_schedule(schedule)
{
    setWindowTitle(QStringLiteral("Ostrel32-Monitor Options"));

    auto* intervalGroup = new QGroupBox(QStringLiteral("Database-Update-Interval"));
    auto* intervalGrid = new QGridLayout(intervalGroup);
    // The field starts with the formatted current interval, for example "07:00:00:00" for the
    // default.
    m_interval = new QLineEdit(CMonitorSchedule::FormatInterval(schedule.IntervalSeconds()));
    m_interval->setObjectName(QString::number(IDC_INTERVAL));
    intervalGrid->addWidget(m_interval, 0, 0, 2, 1);
    intervalGrid->addWidget(new QLabel(QStringLiteral("(Days:Hours:Minutes:Seconds)")), 0, 1);
    intervalGrid->addWidget(new QLabel(QStringLiteral("(dd:hh:mm:ss)")), 1, 1);

    auto* nextGroup = new QGroupBox(QStringLiteral("Next Database-Update"));
    auto* nextLayout = new QVBoxLayout(nextGroup);
    m_nextUpdate = new QDateTimeEdit(schedule.NextUpdate());
    m_nextUpdate->setObjectName(QString::number(IDC_NEXT_UPDATE));
    // The picker shows and edits down to the minute.
    m_nextUpdate->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    m_nextUpdate->setCalendarPopup(true);
    nextLayout->addWidget(m_nextUpdate);

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    // The connection goes to the overridden accept, so OK passes through the checks before the
    // dialog can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COptionsDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intervalGroup);
    layout->addWidget(nextGroup);
    layout->addWidget(buttons);
}

void COptionsDlg::accept()
{
    // ApplyOptions changes the schedule only when it returns Taken.
    switch (m_schedule.ApplyOptions(m_interval->text(), m_nextUpdate->dateTime())) {
    case CMonitorSchedule::OptionsCheck::InvalidValue:
        GetNotifier().MessageBox(
            QStringLiteral("Please enter th value for Update Interval using the format\n(dd:hh:mm:ss)\n"
                           "where dd=days, hh=hours, mm=minutes ans ss=seconds!"),
            QStringLiteral("Invalid value"), MB_ICONEXCLAMATION);
        // Returning without QDialog::accept keeps the dialog open with the typed text.
        return;
    case CMonitorSchedule::OptionsCheck::InvalidRange:
        GetNotifier().MessageBox(QStringLiteral("Please enter valid values for Update Interval!"),
                                 QStringLiteral("Invalid range"), MB_ICONEXCLAMATION);
        // The text parsed, but a field is out of range or the interval is below five minutes.
        return;
    case CMonitorSchedule::OptionsCheck::Taken:
        QDialog::accept();
        return;
    }
}
