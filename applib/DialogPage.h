#pragma once
// The base of the pages a host shows one at a time in the same place. Hosts talk to their
// pages with window messages (WindowMessage.h): the page data messages, which every page
// answers, and four registered messages with which a host asks whether a page may be left
// or entered and tells it that it is left or entered. Enter moves the focus on like Tab
// (not in an open combo box list or a multi-line field); Escape does nothing.

#include <functional>

#include <QIcon>
#include <QString>
#include <QWidget>

#include "WindowMessage.h"

// Fill the controls from the order document (setData).
constexpr UINT WM_PAGE_SETDATA = WM_USER + 32;
// Write the controls back into the document (getData); non-zero: the page wants to stay.
constexpr UINT WM_PAGE_GETDATA = WM_USER + 33;

// The ids of "DIALOGE_PAGE_TEST_LEAVE", "DIALOGE_PAGE_TEST_ENTER", "DIALOGE_PAGE_LEAVE"
// and "DIALOGE_PAGE_ENTER", registered by name on first use.
struct DialogPageMessageIds
{
    UINT testLeave;
    UINT testEnter;
    UINT leave;
    UINT enter;
};
const DialogPageMessageIds& DialogPageMessages();

// The page's tool bar button.
struct DialogPageInfo
{
    int commandId = 0;
    QString text;
    QIcon icon;
    int checkGroup = 0;
    int separatorBefore = 0;
};

class QKeyEvent;

// Enter moves the focus on like Tab and Escape does nothing, in every page and in the window
// that hosts them; true when the key was one of the two and is used up.
bool HandleDialogNavigationKey(QKeyEvent* event, const std::function<void()>& moveFocusOn);

class CDialogPage : public QWidget, public CMessageTarget
{
    Q_OBJECT
public:
    // templateId: the page's dialog id, kept for the code that refers to pages by it.
    explicit CDialogPage(int templateId = 0, QWidget* parent = nullptr);
    ~CDialogPage() override;

    int GetTemplateId() const { return m_templateId; }
    DialogPageInfo GetPageInfo() const { return m_pageInfo; }

    virtual QString GetPageName(const QString& languageCode) const;
    // Non-zero: the page must not be left / entered.
    virtual LRESULT OnTestLeave(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnTestEnter(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnLeave(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnEnter(WPARAM wParam, LPARAM lParam);
    // The page data messages.
    virtual LRESULT setData();
    virtual LRESULT getData();

    // Routes the page messages to the operations above; 0 for any other message.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    DialogPageInfo m_pageInfo;

private:
    int m_templateId;
};
