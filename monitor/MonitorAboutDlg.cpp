/*
 * Builds a modal about box whose version label is read from the running executable's file version.
 * VersionText returns that label's text, so the line can be checked without looking at the window.
 */
#include "MonitorAboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "FileVersion.h"
#include "ProgramFolder.h"

CMonitorAboutDlg::CMonitorAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Ostrel32-Monitor..."));
    auto* icon = new QLabel;
    // Uses the same resource path as the tray icon that the application loads at start.
    icon->setPixmap(QIcon(QStringLiteral(":/icon/129")).pixmap(32, 32));
    auto* text = new QVBoxLayout;
    text->addWidget(new QLabel(QStringLiteral("Ostrel32-Monitor")));
    m_version = new QLabel(VersionLine(GetExecutablePath()));
    // The object name carries the control id IDC_VERSION, so the label can be found by name.
    m_version->setObjectName(QStringLiteral("1000"));
    text->addWidget(m_version);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ok, 0, Qt::AlignRight);
    setMinimumWidth(300);
}

QString CMonitorAboutDlg::VersionText() const
{
    return m_version->text();
}

QString CMonitorAboutDlg::VersionLine(const QString& programPath)
{
    const FileVersionNumbers numbers = ReadFileVersion(programPath).value_or(FileVersionNumbers{0, 0, 0, 0});
    return QStringLiteral("Version %1.%2.%3.%4").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]).arg(numbers[3]);
}
