#pragma once
// The selection program's About box, with its own strings, icons and control ids.

#include "AboutBox.h"

class CAboutDlg : public CAboutBox
{
    Q_OBJECT
public:
    static constexpr int IDD = 100;
    enum {
        IDC_PROGRAM_VERSION = 1009,
        IDC_CORE_VERSION = 1010,
        IDC_DB_VERSION = 1011,
        IDC_SUBSTANCE_DB_VERSION = 1012,
        IDC_MAKER_LINK = 1060,
        IDC_PROGRAMMER_LINK = 1061
    };

    CAboutDlg(const QString& programVersion, const QString& coreVersion, const QString& dbVersion,
              const QString& substanceDbVersion, QWidget* parent = nullptr);

    // The installation's settings of the two link targets (machine-wide).
    static QString SettingsKey();
};
