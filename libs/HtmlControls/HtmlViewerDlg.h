#pragma once
// Full-screen viewer of help and information pages: a browser view above a
// "&Schliessen" button.

#include <QDialog>

class CHtmlCtrl;

class CHtmlViewerDlg : public QDialog
{
public:
    static constexpr int ModeText = 0;
    static constexpr int ModeAddress = 1;

    explicit CHtmlViewerDlg(QWidget* parent = nullptr);

    int ShowUrl(const QString& address);
    int ShowHtml(const QString& title, const QString& body);

    CHtmlCtrl* HtmlCtrl() const { return m_html; }
    int Mode() const { return m_mode; }

private:
    void OnInitDialog();

    CHtmlCtrl* m_html = nullptr;
    int m_mode = ModeAddress;
    QString m_title;
    QString m_text;
};
