#pragma once
// The settings page: the program language, the user-defined units and the external
// programs in two grids, the production database connection (choose, configure, create,
// create its tables) and the update settings. Unlike the other pages it stores into the
// settings files, not the order: the language at once, everything else when it is left.

#include <QSet>
#include <QStringList>
#include <memory>

#include "DocumentPage.h"

class CGridCtrl;
class CUpdateSettingsDlg;
class CUplift;
class QComboBox;
class QPushButton;

class CPageConfig : public CDocumentPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 108;
    enum {
        IDC_LANGUAGE = 1040,
        IDC_PROGRAM_GROUP = 1096,
        IDC_UNIT_GROUP = 1097,
        IDC_ADD_UNIT = 1098,
        IDC_REMOVE_UNIT = 1099,
        IDC_UNIT_GRID = 1100,
        IDC_PROGRAM_LIST_GROUP = 1101,
        IDC_PROGRAM_GRID = 1102,
        IDC_ADD_PROGRAM = 1103,
        IDC_REMOVE_PROGRAM = 1104,
        IDC_DATABASE_GROUP = 1105,
        IDC_UPDATE_GROUP = 1106,
        IDC_CONFIGURE_CONNECTION = 1107,
        IDC_CONNECTION = 1108,
        IDC_NEW_CONNECTION = 1109,
        IDC_CREATE_TABLES = 1110,
    };
    // Item data of the language list.
    enum { LANGUAGE_GERMAN = 1, LANGUAGE_ENGLISH = 2 };

    explicit CPageConfig(QWidget* parent = nullptr);
    ~CPageConfig() override;

    // The control of a dialog id.
    QWidget* Control(int id) const;
    CGridCtrl* UnitGrid() const { return m_unitGrid; }
    CGridCtrl* ProgramGrid() const { return m_programGrid; }
    // None when it could not be made.
    CUpdateSettingsDlg* UpdateSettingsDialog() const { return m_updateDialog; }

protected:
    void LoadFromDocument() override;
    LRESULT StoreToDocument() override;

private:
    void OnLanguageChanged();
    void OnAddUnit();
    void OnAddProgram();
    // Removes the focus cell's row after the question of that text.
    void RemoveRow(CGridCtrl* grid, unsigned questionId);
    void OnConfigureConnection();
    void OnNewConnection();
    void OnCreateTables();

    void FillConnectionList();
    void FillGrids();
    // Cells of the data rows; number columns hand back the stored value while unchanged.
    static QList<QStringList> ReadGrid(const CGridCtrl* grid, const QList<int>& numberColumns);
    // Reports a settings file that could not be written.
    static void CheckSaved(bool saved, const QString& path);
    // The running program's language code.
    static QString RunningLanguage();
    static QString UpdateSettingsPath();

    QComboBox* m_language = nullptr;
    QComboBox* m_connection = nullptr;
    QPushButton* m_createTables = nullptr;
    CGridCtrl* m_unitGrid = nullptr;
    CGridCtrl* m_programGrid = nullptr;
    std::unique_ptr<CUplift> m_uplift;
    CUpdateSettingsDlg* m_updateDialog = nullptr;
    // The configured connection when the page was entered, and the connections configured,
    // created or given tables since: leaving with one of them selected reconnects.
    QString m_enteredConnection;
    QSet<QString> m_changedConnections;
};
