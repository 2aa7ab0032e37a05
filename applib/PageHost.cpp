#include "PageHost.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
// A field a person types into; a choice (a list) is never one, since a key typed into it
// picks an entry, and some entries empty the page.
bool IsTextField(const QWidget* widget)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly() && !qobject_cast<const QComboBox*>(edit->parentWidget());
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

// The page's first text field that takes the focus with Tab; without one its first control
// that does; the page itself when none.
void FocusFirstField(CDialogPage* page)
{
    QWidget* first = nullptr;
    // The focus chain runs through the whole window and comes back to the page.
    for (QWidget* widget = page->nextInFocusChain(); widget && widget != page; widget = widget->nextInFocusChain()) {
        if (!page->isAncestorOf(widget) || !(widget->focusPolicy() & Qt::TabFocus) || !widget->isEnabled() ||
            !widget->isVisibleTo(page))
            continue;
        if (IsTextField(widget)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
        if (!first)
            first = widget;
    }
    if (first)
        first->setFocus(Qt::TabFocusReason);
    else
        page->setFocus(Qt::OtherFocusReason);
}
} // namespace

CPageHost::CPageHost(PageSwitchOrder order, QObject* parent) : QObject(parent), m_order(order)
{
}

LRESULT CPageHost::ShowPage(CDialogPage* page)
{
    if (!page || page == m_current)
        return 0;
    if (m_current) {
        if (const LRESULT answer = Leave(page); answer != 0)
            return answer;
    } else if (m_order == PageSwitchOrder::TestAndEnter) {
        if (const LRESULT answer = SendWindowMessage(page, DialogPageMessages().testEnter); answer != 0)
            return answer;
    }
    Enter(page);
    return 0;
}

LRESULT CPageHost::LeavePage()
{
    if (!m_current)
        return 0;
    if (const LRESULT answer = Leave(nullptr); answer != 0)
        return answer;
    m_current = nullptr;
    m_currentLeft = false;
    return 0;
}

LRESULT CPageHost::StoreCurrentPage(bool hostHidden)
{
    CDialogPage* page = m_current;
    if (!page)
        return 0;
    LRESULT answer = 0;
    switch (m_order) {
    case PageSwitchOrder::SendData:
        return Store(page, nullptr, hostHidden);
    case PageSwitchOrder::SendDataMayStay:
        answer = Store(page, nullptr, hostHidden);
        break;
    case PageSwitchOrder::SendDataPostEnter: {
        answer = Store(page, nullptr, hostHidden);
        if (hostHidden) {
            const LRESULT left = SendWindowMessage(page, DialogPageMessages().leave);
            m_currentLeft = true;
            if (answer == 0)
                answer = left;
        }
        break;
    }
    case PageSwitchOrder::TestAndEnter:
        // A sub-page that refuses to be left has not stored; it stays as it is.
        if (const LRESULT refused = SendWindowMessage(page, DialogPageMessages().testLeave); refused != 0)
            return refused;
        SendWindowMessage(page, DialogPageMessages().leave);
        m_currentLeft = true;
        return 0;
    }
    if (answer != 0)
        Q_EMIT PageChecked(page);
    return answer;
}

void CPageHost::ReloadCurrentPage(CDialogPage* first)
{
    CDialogPage* page = m_current;
    if (!page) {
        ShowPage(first);
        return;
    }
    const bool enter = m_currentLeft;
    m_currentLeft = false;
    if (m_order == PageSwitchOrder::TestAndEnter) {
        FocusFirstField(page);
        if (enter)
            PostWindowMessage(page, DialogPageMessages().enter);
    } else {
        PostShowMessages(page, enter);
    }
}

void CPageHost::ForgetCurrentPage()
{
    if (m_current)
        m_current->hide();
    m_current = nullptr;
    m_currentLeft = false;
}

LRESULT CPageHost::Store(CDialogPage* page, CDialogPage* next, bool hidden) const
{
    return SendWindowMessage(page, WM_PAGE_GETDATA, m_storeArgument ? m_storeArgument(page, next, hidden) : 0);
}

LRESULT CPageHost::Leave(CDialogPage* next)
{
    const DialogPageMessageIds& ids = DialogPageMessages();
    CDialogPage* old = m_current;
    switch (m_order) {
    case PageSwitchOrder::SendData:
        Store(old, next, true);
        old->hide();
        break;
    case PageSwitchOrder::SendDataMayStay:
        if (const LRESULT answer = Store(old, next, true); answer != 0) {
            Q_EMIT PageChecked(old);
            return answer;
        }
        old->hide();
        break;
    case PageSwitchOrder::SendDataPostEnter: {
        const LRESULT stored = Store(old, next, true);
        const LRESULT mayLeave = SendWindowMessage(old, ids.testLeave);
        if (stored != 0 || mayLeave != 0) {
            Q_EMIT PageChecked(old);
            return stored != 0 ? stored : mayLeave;
        }
        SendWindowMessage(old, ids.leave);
        old->hide();
        break;
    }
    case PageSwitchOrder::TestAndEnter:
        if (const LRESULT answer = SendWindowMessage(old, ids.testLeave); answer != 0)
            return answer;
        if (next) {
            if (const LRESULT answer = SendWindowMessage(next, ids.testEnter); answer != 0)
                return answer;
        }
        SendWindowMessage(old, ids.leave);
        old->hide();
        break;
    }
    return 0;
}

void CPageHost::Enter(CDialogPage* page)
{
    m_current = page;
    m_currentLeft = false;
    page->show();
    FocusFirstField(page);
    if (m_order == PageSwitchOrder::TestAndEnter) {
        SendWindowMessage(page, DialogPageMessages().enter);
        return;
    }
    PostShowMessages(page, true);
    Q_EMIT PageChecked(page);
}

void CPageHost::PostShowMessages(CDialogPage* page, bool enter) const
{
    PostWindowMessage(page, WM_PAGE_SETDATA);
    if (enter && m_order == PageSwitchOrder::SendDataPostEnter)
        PostWindowMessage(page, DialogPageMessages().enter);
}
