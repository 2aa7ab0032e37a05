#pragma once
// The monitor's about box: its name and the file version of the running program.

#include <QDialog>

class QLabel;

class CMonitorAboutDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 130;
    static constexpr int IDC_VERSION = 1000;

    explicit CMonitorAboutDlg(QWidget* parent = nullptr);

    QString VersionText() const;
    // "Version %d.%d.%d.%d" of a file; all four 0 when it carries no version.
    static QString VersionLine(const QString& programPath);

private:
    QLabel* m_version = nullptr;
};
