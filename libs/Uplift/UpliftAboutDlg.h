#pragma once
// The update program's about box: its own version, the update component's version and a link
// to the maker's web page, whose text and address are machine-wide settings.

#include <QDialog>

class CXmlTranslator;

class CUpliftAboutDlg : public QDialog
{
    Q_OBJECT
public:
    enum ControlId : int {
        IDC_OK = 1,
        IDC_PROGRAM_VERSION = 1000,
        IDC_LIBRARY_VERSION = 1001,
        IDC_MAKER_LINK = 1002,
    };
    static constexpr unsigned kDialogId = 100;

    explicit CUpliftAboutDlg(const CXmlTranslator& translator, QWidget* parent = nullptr);

    QWidget* GetControl(int id) const;

    // Key under HKEY_LOCAL_MACHINE with the values "MakerName" (the link's text) and
    // "MakerUrl" (its address); without an address the text is shown but opens nothing.
    static QString SettingsKey();
};
