/*
 * Opens one link target: a valid local file URL opens in a CHtmlViewerDlg made for the call; any
 * other target must pass IsOpenableHtmlLinkTarget and then goes to the handler set by
 * SetHtmlLinkHandler, or to OpenWithDesktop when none is set.
 */
#include "HtmlLinkOpener.h"

#include "HtmlViewerDlg.h"
#include "MailtoLink.h"
#include "Process.h"
#include "TextCodec.h"
#include "TraceLog.h"

namespace {

HtmlLinkHandler& Handler()
{
    // Built on first use and empty until a handler is set.
    static HtmlLinkHandler handler;
    return handler;
}

} // namespace

bool IsOpenableHtmlLinkTarget(const QString& target)
{
    // StrictMode marks malformed text invalid; the scheme is compared lower-cased, so "HTTPS:"
    // passes.
    const QUrl url(target.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto")
        return PlainMailLink(target).has_value();
    return scheme == u"http" || scheme == u"https";
}

bool OpenHtmlLinkTarget(const QString& target, QWidget* parent)
{
    const QUrl local(target.trimmed(), QUrl::StrictMode);
    if (local.isValid() && local.isLocalFile()) {
        CHtmlViewerDlg viewer(parent);
        viewer.ShowUrl(local.toLocalFile());
        return true;
    }
    if (!IsOpenableHtmlLinkTarget(target)) {
        OSR_WARNING("HTML link target refused: %s", ToCp1252(target).c_str());
        return false;
    }
    // A mail link goes as the program's mail rule builds it, nothing more.
    const std::optional<QString> mail = PlainMailLink(target);
    // Where PlainMailLink gives a link, that link replaces the target; otherwise the trimmed
    // target is used.
    const QUrl url(mail ? *mail : target.trimmed(), QUrl::StrictMode);
    if (Handler()) {
        Handler()(url);
        return true;
    }
    // The desktop's opener every program of the suite uses.
    if (!OpenWithDesktop(mail ? *mail : url.toString(QUrl::FullyEncoded))) {
        OSR_WARNING("no desktop opener for HTML link target %s", ToCp1252(target).c_str());
        return false;
    }
    return true;
}

void SetHtmlLinkHandler(HtmlLinkHandler handler)
{
    Handler() = std::move(handler);
}
