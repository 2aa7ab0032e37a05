#pragma once
// Opens a link target of an HTML text. Targets come from texts and database fields, so
// only web, mail and file addresses go to the desktop's handler; anything else is
// refused with a log line.

#include <QString>
#include <QUrl>
#include <functional>

using HtmlLinkHandler = std::function<void(const QUrl& url)>;

// true when the target was handed on.
bool OpenHtmlLinkTarget(const QString& target);
bool IsOpenableHtmlLinkTarget(const QString& target);

// Replaces the desktop's handler (tests); an empty handler puts it back.
void SetHtmlLinkHandler(HtmlLinkHandler handler);
