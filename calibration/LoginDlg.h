#pragma once
// The login window before the main window: user name and password on the program's
// bitmap, shaped like it (green pixels cut away). The user name is recorded, not checked;
// the password only decides the access level and is not kept.

#include <QDialog>
#include <QFont>
#include <QImage>

class QLineEdit;
class QPushButton;

class CLoginDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 142;
    static constexpr int IDC_USERNAME = 1052;
    static constexpr int IDC_PASSWORD = 1053;
    static constexpr QRgb kKeyColor = 0xFF00FF00;

    explicit CLoginDlg(QWidget* parent = nullptr);
    ~CLoginDlg() override;

    void SetBitmap(unsigned resourceId);
    void SetBitmapImage(const QImage& image);
    void SetVersionPos(int x, int y) { m_versionPos = QPoint(x, y); }
    void SetVersionColor(QRgb color) { m_versionColor = color; }

    // Presets the fields (the user name with the system's user name when empty) and runs
    // the dialog. OK: 1 and both texts; otherwise 0 and both texts emptied.
    int Run(QString& userName, QString& password);
    // The user name of the process; empty when there is none.
    static QString GetWindowsUserName();
    // Why the order cannot keep this user name (composed), naming the field; empty when it can.
    static QString UserNameRefusal(const QString& userName);

    QLineEdit* UserNameEdit() const { return m_userNameEdit; }
    QLineEdit* PasswordEdit() const { return m_passwordEdit; }
    QPushButton* OkButton() const { return m_okButton; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void SetUpWindow();

    QFont m_normalFont;
    QFont m_boldFont;
    int m_fontHeight = 13;
    bool m_transparent = true;
    QRgb m_colorKey = kKeyColor;
    QImage m_bitmap;
    QPoint m_versionPos;
    QRgb m_versionColor = 0xFF000000;
    QString m_versionText;
    QLineEdit* m_userNameEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QPushButton* m_okButton = nullptr;
};
