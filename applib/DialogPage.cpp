/*
 * Gives every page its default answers and routes the page messages to them. WindowProc compares a
 * message with the two fixed page-data ids and the four registered ids, then calls the matching
 * virtual. Each virtual here does nothing and returns 0, so a page overrides only the ones it
 * needs. event lets DeliverPostedMessage handle posted window messages before normal Qt handling.
 * Enter and Escape go through one shared helper that pages and their host window both use.
 */
#include "DialogPage.h"

#include <QKeyEvent>

const DialogPageMessageIds& DialogPageMessages()
{
    // The lambda runs only on the first call and gives the two fixed page-data ids their names. A
    // function-local static runs its initialiser once, even with concurrent first calls.
    static const bool named = [] {
        NameWindowMessage(WM_PAGE_SETDATA, "WM_PAGE_SETDATA");
        NameWindowMessage(WM_PAGE_GETDATA, "WM_PAGE_GETDATA");
        return true;
    }();
    Q_UNUSED(named);
    // Registering by name gives every caller the same four ids. The names must stay in the
    // struct's field order: testLeave, testEnter, leave, enter.
    static const DialogPageMessageIds ids{
        RegisterWindowMessage("DIALOGE_PAGE_TEST_LEAVE"),
        RegisterWindowMessage("DIALOGE_PAGE_TEST_ENTER"),
        RegisterWindowMessage("DIALOGE_PAGE_LEAVE"),
        RegisterWindowMessage("DIALOGE_PAGE_ENTER"),
    };
    return ids;
}

CDialogPage::CDialogPage(int templateId, QWidget* parent) : QWidget(parent), m_templateId(templateId)
{
}

CDialogPage::~CDialogPage() = default;

QString CDialogPage::GetPageName(const QString&) const
{
    return QStringLiteral("DialogPage");
}

LRESULT CDialogPage::OnTestLeave(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CDialogPage::OnTestEnter(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CDialogPage::OnLeave(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CDialogPage::OnEnter(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CDialogPage::setData()
{
    return 0;
}

LRESULT CDialogPage::getData()
{
    return 0;
}

LRESULT CDialogPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const DialogPageMessageIds& ids = DialogPageMessages();
    if (message == WM_PAGE_SETDATA)
        return setData();
    if (message == WM_PAGE_GETDATA)
        return getData();
    if (message == ids.testLeave)
        return OnTestLeave(wParam, lParam);
    if (message == ids.testEnter)
        return OnTestEnter(wParam, lParam);
    if (message == ids.leave)
        return OnLeave(wParam, lParam);
    if (message == ids.enter)
        return OnEnter(wParam, lParam);
    // Messages that match none of the six ids are answered with 0.
    return 0;
}

bool CDialogPage::event(QEvent* event)
{
    // A posted message that DeliverPostedMessage does not take falls through to QWidget's normal
    // event handling.
    return DeliverPostedMessage(this, event) || QWidget::event(event);
}

bool HandleDialogNavigationKey(QKeyEvent* event, const std::function<void()>& moveFocusOn)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        moveFocusOn();
        event->accept();
        return true;
    case Qt::Key_Escape:
        // Accepting Escape stops it here, so a parent widget never receives it.
        event->accept();
        return true;
    default:
        return false;
    }
}

void CDialogPage::keyPressEvent(QKeyEvent* event)
{
    // Controls that use Enter themselves (an open combo box list, a multi-line field)
    // accept it and it never comes here.
    if (!HandleDialogNavigationKey(event, [this] { focusNextChild(); }))
        QWidget::keyPressEvent(event);
}
