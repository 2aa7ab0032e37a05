#pragma once
// Shows one of several pages in the same place and switches between them in one of the
// orders hosts use. In every order a page that is left has stored before it is hidden, and
// the page that is shown gets the focus once it has its data: on its first enabled text
// field, or on the page itself when it has none (never on a choice, which a key or a wheel
// would change). The pages stay children of their host for its whole life; only their
// visibility changes.

#include <QObject>
#include <QPointer>
#include <functional>

#include "DialogPage.h"

enum class PageSwitchOrder {
    // The old page gets WM_PAGE_GETDATA sent (its answer is not looked at) and is hidden;
    // the new one is shown, focused and gets WM_PAGE_SETDATA posted. A page stores before it
    // is hidden, as a hidden page may let go of what it shows.
    SendData,
    // The main windows, the selection wizard and the pages hosting the scale pages: as
    // SendData, but a non-zero answer to WM_PAGE_GETDATA keeps the old page.
    SendDataMayStay,
    // Pages hosting plug-in pages: WM_PAGE_GETDATA and "DIALOGE_PAGE_TEST_LEAVE" are sent
    // to the old page, which stays when either answers non-zero; then it gets
    // "DIALOGE_PAGE_LEAVE" sent and is hidden; the new page is shown, focused and gets
    // WM_PAGE_SETDATA and "DIALOGE_PAGE_ENTER" posted.
    SendDataPostEnter,
    // Pages hosting their own sub-pages: "DIALOGE_PAGE_TEST_LEAVE" to the old page and
    // "DIALOGE_PAGE_TEST_ENTER" to the new one (a non-zero answer ends the switch and is
    // returned), "DIALOGE_PAGE_LEAVE" to the old page, which is hidden, and
    // "DIALOGE_PAGE_ENTER" to the new one once it is shown and focused.
    TestAndEnter,
};

class CPageHost : public QObject
{
    Q_OBJECT
public:
    explicit CPageHost(PageSwitchOrder order, QObject* parent = nullptr);

    // The wParam of WM_PAGE_GETDATA for a page that stores: next is the page it is left for
    // (null when no page follows or the page stays current), hidden whether it is to be hidden
    // after the store, alone or with its host; 0 without a function.
    using StoreArgument = std::function<WPARAM(CDialogPage* page, CDialogPage* next, bool hidden)>;
    void SetStoreArgument(StoreArgument argument) { m_storeArgument = std::move(argument); }

    CDialogPage* CurrentPage() const { return m_current; }
    // 0 when the new page is current afterwards (or was already); otherwise the answer
    // that kept the old page.
    LRESULT ShowPage(CDialogPage* page);
    // Leaves the current page as a switch would, after which no page is current; non-zero
    // when the page stayed (the answer that kept it).
    LRESULT LeavePage();
    // The host stores while its page stays current: the page gets the store messages of the
    // order. A sub-page gets "DIALOGE_PAGE_TEST_LEAVE" and, when that answers 0,
    // "DIALOGE_PAGE_LEAVE", whose handlers are where it stores. A plug-in page is left only when
    // the host is hidden with it (hostHidden: its own host switches away or closes); a store
    // while it stays shown (before a file is written) is not a leave, so what the page does
    // while shown goes on. Where an answer keeps a page, a non-zero one checks its button
    // again. The answer is returned.
    LRESULT StoreCurrentPage(bool hostHidden = false);
    // The host is shown again, or its data changed: the current page gets the show messages of
    // the order posted, "DIALOGE_PAGE_ENTER" only when it was left, and the focus is chosen
    // after them; without a current page, first is shown.
    void ReloadCurrentPage(CDialogPage* first);
    // The code behind the current page is gone (its plug-in failed), so it can be sent
    // nothing: it is hidden as it stands and no page is current.
    void ForgetCurrentPage();

Q_SIGNALS:
    // The page whose button is to be checked: the new page, or the old one that stayed.
    void PageChecked(CDialogPage* page);

private:
    // The leave steps of the order for the current page; next is the page to be entered
    // (none when no page follows).
    LRESULT Leave(CDialogPage* next);
    void Enter(CDialogPage* page);
    LRESULT Store(CDialogPage* page, CDialogPage* next, bool hidden) const;
    // The show messages of the orders that post them (all but TestAndEnter); "DIALOGE_PAGE_ENTER"
    // where the order has it and enter is true.
    void PostShowMessages(CDialogPage* page, bool enter) const;
    // Chooses the focus in the page once the messages posted to it so far are handled; a text
    // field that has it then keeps it when keepFocusedField is true (the page shown in place).
    void PostFocus(CDialogPage* page, bool keepFocusedField);

    PageSwitchOrder m_order;
    StoreArgument m_storeArgument;
    QPointer<CDialogPage> m_current;
    // The current page got "DIALOGE_PAGE_LEAVE" and stayed current: a reload enters it again.
    // One that was not left is still entered, and entering it twice would start twice what it
    // does while shown.
    bool m_currentLeft = false;
};
