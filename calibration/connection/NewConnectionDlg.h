#pragma once
// Asks the name of a new production-database connection (the settings page).

#include <QDialog>

class QLineEdit;

class CNewConnectionDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 196;
    static constexpr int IDC_NAME = 1109;

    explicit CNewConnectionDlg(QWidget* parent = nullptr);

    // After OK: the name entered; otherwise as it was before.
    QString Name;
    QLineEdit* Edit() const { return m_edit; }

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    QLineEdit* m_edit = nullptr;
};
