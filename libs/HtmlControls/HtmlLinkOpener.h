#pragma once
// Opens a link target of an HTML text. Targets come from texts and database fields, so only
// web addresses and mail links as the program's mail rule builds them go to the desktop's
// handler (which may launch what a local file stands for, a ".desktop" file among them);
// local files open in the program's own viewer; anything else is refused with a log line.

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

using HtmlLinkHandler = std::function<void(const QUrl& url)>;

// true when the target was handed on (false also when the desktop's opener cannot start). parent: the window a viewer of a local file belongs to.
bool OpenHtmlLinkTarget(const QString& target, QWidget* parent = nullptr);
// Web addresses, and mail links that keep the program's mail rule (plain recipients, at most
// a subject and a body; PlainMailLink): what the desktop may open.
bool IsOpenableHtmlLinkTarget(const QString& target);

// Replaces the desktop's handler (tests); an empty handler puts it back.
void SetHtmlLinkHandler(HtmlLinkHandler handler);
