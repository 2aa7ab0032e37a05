#pragma once
// The program's own window for its HTML help, for a desktop that has no browser to open it.

#include <QDialog>

class QTextBrowser;

class CHelpWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* parent = nullptr);

    // Shows the HTML file; false when it cannot be read.
    bool Load(const QString& path);
    QTextBrowser* Browser() const { return m_browser; }

private:
    QTextBrowser* m_browser = nullptr;
};
