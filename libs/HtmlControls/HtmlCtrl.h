#pragma once
// The browser view of the HTML viewer: shows a file or address, or a title and body of
// the program's own on a blank built-in page. Links beginning with "app:" belong to the
// program and never navigate; web and mail links go to the desktop, local pages open in
// the view. No scripts run.

#include <QTextBrowser>

class CHtmlCtrl : public QTextBrowser
{
public:
    explicit CHtmlCtrl(QWidget* parent = nullptr);

    // Takes the place and object name of a placeholder child; false without one.
    static CHtmlCtrl* CreateFromStatic(const QString& placeholderName, QWidget* parent);

    void Navigate(const QString& address);
    void LoadBlankPage();
    bool IsContentMode() const { return m_contentMode; }
    // Without a loaded built-in page the texts wait for it (false).
    bool SetTitle(const QString& title);
    bool SetBody(const QString& body);
    const QString& Title() const { return m_title; }

protected:
    virtual void OnAppCmd(const QString& command);
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
    // "app:" links are taken here, clicked or activated with Enter, before they become
    // URLs, whose schemes lose their case.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool TakeAppLink(const QString& href);
    void OpenLink(const QUrl& url);
    void ApplyContent();

    QString m_title;
    QString m_body;
    bool m_contentMode = false;
    bool m_documentLoaded = false;
};

// A file path whose parts are matched without regard to case, as on the original
// platform; a "#fragment" stays. The path as given when no such file exists.
QString FindFileIgnoringCase(const QString& path);
