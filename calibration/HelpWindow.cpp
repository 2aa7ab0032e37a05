/*
 * A separate window that holds one QTextBrowser filling it edge to edge; Load shows one HTML file
 * and takes its title.
 */
#include "HelpWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

CHelpWindow::CHelpWindow(QWidget* parent) : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    m_browser = new QTextBrowser(this);
    // Links to the web go to the desktop; pages beside the help open here.
    m_browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(720, 560);
}

bool CHelpWindow::Load(const QString& path)
{
    QFile file(path);
    // Opened only to find out whether it can be read; the file closes when the function returns.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An absolute URL, so relative links and images resolve beside the help file.
    m_browser->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), QTextDocument::HtmlResource);
    // A file that reads to no visible text counts as not shown.
    if (m_browser->toPlainText().trimmed().isEmpty())
        return false;
    setWindowTitle(m_browser->documentTitle());
    return true;
}
