/*
 * Shows either a file or address, or, in content mode, a title and body set by the program on a
 * built-in page. Link following is off, so clicked links reach OpenLink through anchorClicked,
 * while hrefs starting with "app:" are caught first in the mouse and key handlers and passed,
 * without the prefix, to OnAppCmd. LoadBlankPage turns content mode on; Navigate and doSetSource
 * turn it off, after which SetTitle and SetBody only store their text.
 */
#include "HtmlCtrl.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>

#include "HtmlLinkOpener.h"

namespace {

const QString AppPrefix = QStringLiteral("app:");
const QString BlankPage =
    QStringLiteral("<html><head><title>Empty Page</title></head><body bgcolor='silver' scroll='no'></body></html>");

} // namespace

CHtmlCtrl::CHtmlCtrl(QWidget* parent) : QTextBrowser(parent)
{
    // With both off, QTextBrowser neither follows a clicked link nor hands it on itself, so each
    // one comes to OpenLink.
    setOpenExternalLinks(false);
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &CHtmlCtrl::OpenLink);
}

CHtmlCtrl* CHtmlCtrl::CreateFromStatic(const QString& placeholderName, QWidget* parent)
{
    QWidget* placeholder = parent ? parent->findChild<QWidget*>(placeholderName) : nullptr;
    if (!placeholder)
        return nullptr;
    auto* control = new CHtmlCtrl(parent);
    control->setObjectName(placeholderName);
    control->setGeometry(placeholder->geometry());
    // replaceWidget returns the layout item that held the placeholder, which the caller owns, or
    // null when this layout does not hold it.
    if (QLayout* layout = parent->layout())
        delete layout->replaceWidget(placeholder, control);
    delete placeholder;
    control->show();
    return control;
}

void CHtmlCtrl::Navigate(const QString& address)
{
    m_contentMode = false;
    QUrl url = QUrl::fromUserInput(address);
    // The fragment is split off first because fromLocalFile keeps "#" as part of the name:
    // "/Doc/Help.htm#intro" found as "/doc/help.htm#intro" loads "/doc/help.htm" at fragment
    // "intro".
    if (url.isLocalFile() || QFileInfo(address).isAbsolute()) {
        const QString found = FindFileIgnoringCase(address);
        const qsizetype hash = found.indexOf(u'#');
        url = QUrl::fromLocalFile(hash < 0 ? found : found.left(hash));
        if (hash >= 0)
            url.setFragment(found.mid(hash + 1));
    }
    setSource(url);
}

void CHtmlCtrl::LoadBlankPage()
{
    m_contentMode = true;
    // The page counts as not loaded while it is being set; ApplyContent then shows any title and
    // body stored before this call.
    m_documentLoaded = false;
    document()->setHtml(BlankPage);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_documentLoaded = true;
    ApplyContent();
}

bool CHtmlCtrl::SetTitle(const QString& title)
{
    m_title = title;
    if (!m_contentMode || !m_documentLoaded)
        return false;
    ApplyContent();
    return true;
}

bool CHtmlCtrl::SetBody(const QString& body)
{
    m_body = body;
    if (!m_contentMode || !m_documentLoaded)
        return false;
    ApplyContent();
    return true;
}

void CHtmlCtrl::ApplyContent()
{
    // Only the title is escaped, so "A<B" stays text, while the body goes in as HTML.
    setHtml(QStringLiteral("<html><head><title>%1</title></head><body bgcolor='silver'>%2</body></html>")
                .arg(m_title.toHtmlEscaped(), m_body));
    document()->setMetaInformation(QTextDocument::DocumentTitle, m_title);
}

void CHtmlCtrl::OnAppCmd(const QString&)
{
}

bool CHtmlCtrl::TakeAppLink(const QString& href)
{
    if (!href.startsWith(AppPrefix))
        return false;
    OnAppCmd(href.mid(AppPrefix.size()));
    return true;
}

void CHtmlCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // A consumed app link never reaches the base handler, so no anchorClicked and no navigation
    // follow.
    if (event->button() == Qt::LeftButton && TakeAppLink(anchorAt(event->position().toPoint()))) {
        event->accept();
        return;
    }
    QTextBrowser::mouseReleaseEvent(event);
}

void CHtmlCtrl::keyPressEvent(QKeyEvent* event)
{
    // Tab selects a link as a whole; Enter activates the link the selection starts on.
    const QTextCursor selection = textCursor();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && selection.hasSelection()) {
        // charFormat reads the character before the cursor, hence the step one past the selection
        // start to read the first selected character.
        QTextCursor first(document());
        first.setPosition(selection.selectionStart());
        first.movePosition(QTextCursor::NextCharacter);
        if (TakeAppLink(first.charFormat().anchorHref())) {
            event->accept();
            return;
        }
    }
    QTextBrowser::keyPressEvent(event);
}

void CHtmlCtrl::OpenLink(const QUrl& url)
{
    // Local pages open here; web and mail addresses go to the desktop, anything else is
    // refused there with a log line.
    if (url.isLocalFile()) {
        QUrl found = QUrl::fromLocalFile(FindFileIgnoringCase(url.toLocalFile()));
        found.setFragment(url.fragment());
        setSource(found);
    } else if (url.scheme().isEmpty()) {
        // A URL without a scheme is a relative reference, which setSource resolves against the
        // current source.
        setSource(url);
    } else {
        OpenHtmlLinkTarget(url.toString(QUrl::FullyEncoded));
    }
}

void CHtmlCtrl::doSetSource(const QUrl& name, QTextDocument::ResourceType type)
{
    m_contentMode = false;
    QTextBrowser::doSetSource(name, type);
}

QString FindFileIgnoringCase(const QString& path)
{
    // Split at the first "#", so a "#" inside a file name starts the fragment.
    const qsizetype hash = path.indexOf(u'#');
    const QString file = hash < 0 ? path : path.left(hash);
    const QString fragment = hash < 0 ? QString() : path.mid(hash);
    if (QFileInfo::exists(file))
        return path;
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(file));
    const QStringList parts = clean.split(u'/', Qt::SkipEmptyParts);
    // Each step takes the first entry, hidden ones included, that equals the part without regard
    // to case; "." and ".." are never listed, so a ".." that cleanPath leaves at the front gives
    // back the original path.
    QString found = clean.startsWith(u'/') ? QStringLiteral("/") : QStringLiteral(".");
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QDir folder(found);
        QString match;
        for (const QString& entry :
             folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (entry.compare(parts[i], Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        }
        if (match.isEmpty())
            return path;
        found = folder.filePath(match);
    }
    // "Help/Index.HTM#top", with a folder "help" holding "index.htm", walks to "./help/index.htm"
    // and returns "help/index.htm#top".
    if (!clean.startsWith(u'/') && found.startsWith(QStringLiteral("./")))
        found.remove(0, 2);
    return found + fragment;
}
