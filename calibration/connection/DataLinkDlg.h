#pragma once
// Edits the connection of a production-database data link file (the settings page): the
// engine, the database file or server, and the login. The password stays masked. What the
// fields mean and how they become the file is CDataLinkSettings' business.

#include <QDialog>

#include "DataLinkSettings.h"

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;

class CDataLinkDlg : public QDialog
{
    Q_OBJECT
public:
    // Controls, found by these numbers as object names.
    static constexpr int IDC_ENGINE = 1001;
    static constexpr int IDC_FILE = 1002;
    static constexpr int IDC_BROWSE = 1003;
    static constexpr int IDC_HOST = 1004;
    static constexpr int IDC_PORT = 1005;
    static constexpr int IDC_DATABASE = 1006;
    static constexpr int IDC_DATA_SOURCE = 1007;
    static constexpr int IDC_USER = 1008;
    static constexpr int IDC_PASSWORD = 1009;
    static constexpr int IDC_SAVE = 1;
    static constexpr int IDC_CANCEL = 2;

    // Shows the connection of the file for editing, modally; true when the user saved it.
    static bool EditFile(const QString& udlPath, QWidget* parent);

    explicit CDataLinkDlg(const QString& udlPath, QWidget* parent = nullptr);

    // The result of reading the file (CDataLinkSettings::Load).
    HRESULT LoadResult() const { return m_loadResult; }

protected:
    void accept() override;

private:
    void ShowFields();
    void ShowEngineRows();
    void CollectFields();
    void Browse();
    QLineEdit* AddEdit(int id, unsigned labelId);

    QString m_path;
    CDataLinkSettings m_settings;
    HRESULT m_loadResult = S_OK;
    QFormLayout* m_form = nullptr;
    QComboBox* m_engine = nullptr;
    QWidget* m_fileRow = nullptr;
    QLineEdit* m_file = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_dataSource = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
};
