#pragma once
// The calibration program's About box, with its own strings, icons and control ids.

#include "AboutBox.h"

class CAboutDlg : public CAboutBox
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

    // The versions of this program, of the core and device database it is connected to and
    // of the open substance database.
    explicit CAboutDlg(QWidget* parent = nullptr);

    // The installation's settings of the two link targets (machine-wide).
    static QString SettingsKey();
};
