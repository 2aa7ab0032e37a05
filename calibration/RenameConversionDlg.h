#pragma once
// Asks the new name of a conversion.

#include <QDialog>

class QLineEdit;

class CRenameConversionDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 140;
    static constexpr int IDC_NAME = 1005;

    explicit CRenameConversionDlg(QWidget* parent = nullptr);

    // The name preset; true when the user confirmed, then Name() holds the entered text.
    bool Run(const QString& name);
    QString Name() const;
    QLineEdit* Edit() const { return m_edit; }

private:
    QLineEdit* m_edit = nullptr;
};
