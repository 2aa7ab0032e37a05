#pragma once
// Asks the serial or order number of the order to read from the production database.

#include <QDialog>

class QLineEdit;

class CLoadDataDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 197;
    static constexpr int IDC_SERIAL_NO = 1110;

    explicit CLoadDataDlg(QWidget* parent = nullptr);

    // OK: the entered text; any other end: an empty text.
    QString Run();
    QLineEdit* Edit() const { return m_edit; }

private:
    QLineEdit* m_edit = nullptr;
    QString m_text;
};
