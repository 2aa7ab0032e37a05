#pragma once
// The About box: the versions of the program, the calculation core and the two databases,
// and links to the maker and to the firm that programmed the program.

#include <QDialog>

class CHyperLinkStatic;
class QLabel;

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 100;
    static constexpr int IDC_VERSION = 1001;
    static constexpr int IDC_MAKER_LINK = 1002;
    static constexpr int IDC_PROGRAMMER_LINK = 1003;
    static constexpr int IDC_CORE_VERSION = 1004;
    static constexpr int IDC_DB_VERSION = 1005;
    static constexpr int IDC_SUBSTANCE_DB_VERSION = 1006;

    explicit CAboutDlg(QWidget* parent = nullptr);

    // The text of a value control (1001, 1004 to 1006) or link (1002, 1003).
    QString ControlText(int controlId) const;
    CHyperLinkStatic* MakerLink() const { return m_makerLink; }
    CHyperLinkStatic* ProgrammerLink() const { return m_programmerLink; }

    // The installation's settings of the two link targets (machine-wide).
    static QString SettingsKey();

private:
    CHyperLinkStatic* m_makerLink = nullptr;
    CHyperLinkStatic* m_programmerLink = nullptr;
    QString m_versionText;
    QLabel* m_values[4] = {};
};
