#pragma once
// An icon list that answers tooltip requests with an HTML tip for the item under the
// mouse and paints selected items in the highlight colours with a dark blue frame
// around their picture.

#include <QListWidget>

#include "HtmlToolTipWnd.h"

class QHelpEvent;

// String ids of the HTML controls; RegisterHtmlControlsStrings() puts their German texts
// into the built-in table at program start.
constexpr unsigned IDS_HTML_TIP_MORE_INFORMATION = 57415;
void RegisterHtmlControlsStrings();

class CHtmlTipListCtrl : public QListWidget
{
public:
    explicit CHtmlTipListCtrl(QWidget* parent = nullptr);

    CHtmlToolTipWnd& ToolTip() { return m_toolTip; }

    // The tip text of the item under the mouse; a derived list answers with its own.
    static QString DefaultTipText(const QString& itemText);

protected:
    // Answers a tooltip request; false when there is nothing to show at that point.
    virtual bool OnToolTipText(QHelpEvent* event);
    bool viewportEvent(QEvent* event) override;

private:
    CHtmlToolTipWnd m_toolTip;
};
