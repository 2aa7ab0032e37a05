#include "PageHost.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
// A field a person types into. A choice never is one (a combo box, a list, a radio button, a
// check box): a letter, a space or a turn of the wheel there picks another entry, and some
// entries empty the page.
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

bool TakesFocusOnPage(const CDialogPage* page, const QWidget* widget)
{
    return page->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
           widget->isVisibleTo(page);
}

// The page's first text field that takes the focus with Tab, or the page itself when it has
// none, so that a key or a wheel meant for a field changes no choice; Tab goes on from the
// page into its controls. When the page is shown again in place, a text field of the page that
// has the focus keeps it (the user types in it); a page just switched to starts at its first
// field, wherever a handler put the focus while the page was being filled.
void FocusFirstField(CDialogPage* page, bool keepFocusedField)
{
    if (QWidget* focus = page->window()->focusWidget();
        keepFocusedField && focus && IsTextField(focus) && TakesFocusOnPage(page, focus))
        return;
    // The focus chain runs through the whole window and comes back to the page.
    for (QWidget* widget = page->nextInFocusChain(); widget && widget != page; widget = widget->nextInFocusChain()) {
        if (TakesFocusOnPage(page, widget) && IsTextField(widget)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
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
        if (enter)
            PostWindowMessage(page, DialogPageMessages().enter);
    } else {
        PostShowMessages(page, enter);
    }
    PostFocus(page, true);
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
    // Until its data are in, the page shows fields that its data may disable and choices that
    // its data may fill: the focus rests on the page itself and is chosen once they are in.
    page->setFocus(Qt::OtherFocusReason);
    if (m_order == PageSwitchOrder::TestAndEnter) {
        SendWindowMessage(page, DialogPageMessages().enter);
        FocusFirstField(page, false);
        return;
    }
    PostShowMessages(page, true);
    PostFocus(page, false);
    Q_EMIT PageChecked(page);
}

void CPageHost::PostFocus(CDialogPage* page, bool keepFocusedField)
{
    // Posted after the show messages, so it runs once the page has handled them.
    QMetaObject::invokeMethod(
        this,
        [this, shown = QPointer<CDialogPage>(page), keepFocusedField] {
            // Another page may be current by now, or the host hidden with its page.
            if (shown && shown == m_current && shown->isVisibleTo(shown->window()))
                FocusFirstField(shown, keepFocusedField);
        },
        Qt::QueuedConnection);
}

void CPageHost::PostShowMessages(CDialogPage* page, bool enter) const
{
    PostWindowMessage(page, WM_PAGE_SETDATA);
    if (enter && m_order == PageSwitchOrder::SendDataPostEnter)
        PostWindowMessage(page, DialogPageMessages().enter);
}
