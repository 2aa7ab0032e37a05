#pragma once
// The results list: one row per device of the last selection run in the row's class
// colour, with an HTML tip that tells the row's errors, warnings and flow range.

#include <QTreeWidget>
#include <vector>

#include "HtmlToolTipWnd.h"
#include "SelectionRow.h"

class QHelpEvent;

class CResultListCtrl : public QTreeWidget
{
public:
    static constexpr int kRowIndexRole = Qt::UserRole;

    explicit CResultListCtrl(QWidget* parent = nullptr);

    std::vector<SelectionRow>& Rows() { return m_rows; }
    // The row of an item; null when its data is no index into the rows.
    const SelectionRow* RowOf(const QTreeWidgetItem* item) const;
    void SetHeaders(const QString& qMinHeader, const QString& qMaxHeader);
    // Lists the rows (hidden ones left out); the answer tells what was shown.
    struct Filled
    {
        int Hidden = 0;
        int Total = 0;
        bool ShowAllTicked = false;
    };
    Filled Fill(bool hide, bool calledByRun);
    CHtmlToolTipWnd& ToolTip() { return m_toolTip; }

protected:
    bool viewportEvent(QEvent* event) override;

private:
    bool OnToolTipText(QHelpEvent* event);

    std::vector<SelectionRow> m_rows;
    CHtmlToolTipWnd m_toolTip;
    QIcon m_images[2]; // preferred, not preferred
};
