#pragma once
// The selection program's About box: the versions of the program, the calculation core and
// the two databases, and links to the maker and to the firm that programmed the program
// (addresses from the installation's settings).

#include <QDialog>

class CHyperLinkStatic;
class QLabel;

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 100;
    enum { IDC_PROGRAM_VERSION = 1009, IDC_CORE_VERSION = 1010, IDC_DB_VERSION = 1011, IDC_SUBSTANCE_DB_VERSION = 1012,
           IDC_MAKER_LINK = 1060, IDC_PROGRAMMER_LINK = 1061 };

    CAboutDlg(const QString& programVersion, const QString& coreVersion, const QString& dbVersion,
              const QString& substanceDbVersion, QWidget* parent = nullptr);

    QString ControlText(int controlId) const;
    CHyperLinkStatic* MakerLink() const { return m_makerLink; }
    CHyperLinkStatic* ProgrammerLink() const { return m_programmerLink; }

    // The installation's settings of the two link targets (machine-wide).
    static QString SettingsKey();

private:
    CHyperLinkStatic* m_makerLink = nullptr;
    CHyperLinkStatic* m_programmerLink = nullptr;
};
