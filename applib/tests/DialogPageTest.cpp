#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

#include "DialogPage.h"
#include "DynamicToolBar.h"
#include "NumericEdit.h"
#include "PageHost.h"
#include "Registry.h"
#include "WidgetInput.h"
#include "WindowPlacement.h"

namespace {

// A page that writes down every page message it gets and answers as told.
class CRecordingPage : public CDialogPage
{
public:
    explicit CRecordingPage(const QString& name, QWidget* parent = nullptr) : CDialogPage(0, parent), m_name(name) {}

    QStringList calls;
    LRESULT getDataAnswer = 0;
    LRESULT testLeaveAnswer = 0;
    LRESULT testEnterAnswer = 0;

    LRESULT OnTestLeave(WPARAM, LPARAM) override { return Record("testLeave", testLeaveAnswer); }
    LRESULT OnTestEnter(WPARAM, LPARAM) override { return Record("testEnter", testEnterAnswer); }
    LRESULT OnLeave(WPARAM, LPARAM) override { return Record("leave", 0); }
    LRESULT OnEnter(WPARAM, LPARAM) override
    {
        if (onData)
            onData();
        return Record("enter", 0);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAGE_GETDATA)
            storeArguments.append(wParam);
        return CDialogPage::WindowProc(message, wParam, lParam);
    }
    QList<WPARAM> storeArguments;
    LRESULT setData() override
    {
        if (onData)
            onData();
        return Record("setData", 0);
    }
    // What the page's data do to its controls (a sub-page gets them when it is entered).
    std::function<void()> onData;
    LRESULT getData() override
    {
        // A page that stores after it was hidden may have let go of what it showed.
        visibleWhenStoring = isVisible();
        return Record("getData", getDataAnswer);
    }
    bool visibleWhenStoring = false;

private:
    LRESULT Record(const char* call, LRESULT answer)
    {
        calls.append(QString::fromLatin1(call));
        return answer;
    }
    QString m_name;
};

// A host window with two pages in the same place.
struct HostFixture
{
    explicit HostFixture(PageSwitchOrder order) : host(order)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&first);
        layout->addWidget(&second);
        for (CRecordingPage* page : {&first, &second}) {
            auto* pageLayout = new QVBoxLayout(page);
            pageLayout->addWidget(new QLabel("Label", page));
            pageLayout->addWidget(new QLineEdit(page));
            page->hide();
        }
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void ClearCalls()
    {
        QCoreApplication::processEvents();
        first.calls.clear();
        second.calls.clear();
    }
    // The first page is current and has had its messages.
    void StartOnFirst()
    {
        host.ShowPage(&first);
        ClearCalls();
    }
    CDialogPage* LastChecked() const { return checked.last().at(0).value<CDialogPage*>(); }
    QWidget window;
    CRecordingPage first{"first", &window};
    CRecordingPage second{"second", &window};
    CPageHost host;
    QSignalSpy checked{&host, &CPageHost::PageChecked};
};

} // namespace

TEST(DialogPage, RegisteredMessagesAreSharedByName)
{
    const DialogPageMessageIds& ids = DialogPageMessages();
    const UINT all[] = {ids.testLeave, ids.testEnter, ids.leave, ids.enter};
    for (UINT id : all)
        EXPECT_GE(id, 0xC000u);
    EXPECT_EQ(QSet<UINT>(std::begin(all), std::end(all)).size(), 4);
    // A plug-in registers the same names itself and gets the same numbers.
    EXPECT_EQ(RegisterWindowMessage("DIALOGE_PAGE_TEST_LEAVE"), ids.testLeave);
    EXPECT_EQ(RegisterWindowMessage("DIALOGE_PAGE_ENTER"), ids.enter);
    EXPECT_NE(RegisterWindowMessage("SOME_OTHER_MESSAGE"), ids.enter);
    EXPECT_EQ(WM_PAGE_SETDATA, 1056u);
    EXPECT_EQ(WM_PAGE_GETDATA, 1057u);

    CDialogPage page;
    EXPECT_EQ(page.GetPageName("de"), "DialogPage");
    EXPECT_EQ(page.GetPageName("en"), "DialogPage");
    EXPECT_EQ(SendWindowMessage(&page, ids.testLeave), 0);
    EXPECT_EQ(page.GetPageInfo().commandId, 0);
}

TEST(DialogPage, PostedMessagesArriveInOrderAndSentOnesAnswer)
{
    CRecordingPage page("page");
    page.getDataAnswer = 7;
    EXPECT_EQ(SendWindowMessage(&page, WM_PAGE_GETDATA), 7);
    PostWindowMessage(&page, WM_PAGE_SETDATA);
    PostWindowMessage(&page, DialogPageMessages().enter);
    PostWindowMessage(&page, WM_PAGE_GETDATA);
    EXPECT_EQ(page.calls, QStringList{"getData"});
    QCoreApplication::processEvents();
    EXPECT_EQ(page.calls, (QStringList{"getData", "setData", "enter", "getData"}));

    // A page that is gone before its queued messages arrive takes them with it.
    auto* doomed = new CRecordingPage("doomed");
    PostWindowMessage(doomed, WM_PAGE_SETDATA);
    delete doomed;
    QCoreApplication::processEvents();
}

TEST(DialogPage, MainWindowOrderStoresBeforeHidingAndIgnoresTheAnswer)
{
    HostFixture fixture(PageSwitchOrder::SendData);
    fixture.StartOnFirst();
    fixture.first.getDataAnswer = 1;

    EXPECT_EQ(fixture.host.ShowPage(&fixture.second), 0);
    EXPECT_EQ(fixture.first.calls, QStringList{"getData"});
    EXPECT_TRUE(fixture.first.visibleWhenStoring);
    // Posted: the new page's data arrives later.
    EXPECT_TRUE(fixture.second.calls.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.first.calls, QStringList{"getData"});
    EXPECT_EQ(fixture.second.calls, QStringList{"setData"});
    EXPECT_EQ(fixture.host.CurrentPage(), &fixture.second);
    EXPECT_FALSE(fixture.first.isVisible());
    EXPECT_TRUE(fixture.second.isVisible());
    EXPECT_EQ(fixture.LastChecked(), &fixture.second);

    // Showing the current page again does nothing.
    fixture.ClearCalls();
    fixture.host.ShowPage(&fixture.second);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fixture.second.calls.isEmpty());

    // Leaving without a next page stores too.
    fixture.ClearCalls();
    EXPECT_EQ(fixture.host.LeavePage(), 0);
    EXPECT_EQ(fixture.second.calls, QStringList{"getData"});
    EXPECT_TRUE(fixture.second.visibleWhenStoring);
    EXPECT_FALSE(fixture.second.isVisible());
    EXPECT_EQ(fixture.host.CurrentPage(), nullptr);
}

TEST(DialogPage, ScalePageOrderKeepsAPageThatAnswersNonZero)
{
    HostFixture fixture(PageSwitchOrder::SendDataMayStay);
    fixture.StartOnFirst();
    fixture.first.getDataAnswer = 1;
    EXPECT_EQ(fixture.host.ShowPage(&fixture.second), 1);
    EXPECT_EQ(fixture.host.CurrentPage(), &fixture.first);
    EXPECT_TRUE(fixture.first.isVisible());
    EXPECT_EQ(fixture.LastChecked(), &fixture.first);

    fixture.ClearCalls();
    fixture.first.getDataAnswer = 0;
    EXPECT_EQ(fixture.host.ShowPage(&fixture.second), 0);
    EXPECT_EQ(fixture.first.calls, QStringList{"getData"});
    EXPECT_TRUE(fixture.first.visibleWhenStoring);
    EXPECT_FALSE(fixture.first.isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.second.calls, QStringList{"setData"});
    EXPECT_EQ(fixture.LastChecked(), &fixture.second);
}

TEST(DialogPage, PluginHostKeepsAPageThatAnswersNonZero)
{
    HostFixture fixture(PageSwitchOrder::SendDataPostEnter);
    fixture.StartOnFirst();

    fixture.first.getDataAnswer = 1;
    EXPECT_NE(fixture.host.ShowPage(&fixture.second), 0);
    EXPECT_EQ(fixture.host.CurrentPage(), &fixture.first);
    EXPECT_TRUE(fixture.first.isVisible());
    EXPECT_FALSE(fixture.second.isVisible());
    EXPECT_EQ(fixture.LastChecked(), &fixture.first);

    fixture.ClearCalls();
    fixture.first.getDataAnswer = 0;
    fixture.first.testLeaveAnswer = 1;
    EXPECT_NE(fixture.host.ShowPage(&fixture.second), 0);
    EXPECT_EQ(fixture.first.calls, (QStringList{"getData", "testLeave"}));
    EXPECT_EQ(fixture.host.CurrentPage(), &fixture.first);

    fixture.ClearCalls();
    fixture.first.testLeaveAnswer = 0;
    EXPECT_EQ(fixture.host.ShowPage(&fixture.second), 0);
    EXPECT_EQ(fixture.first.calls, (QStringList{"getData", "testLeave", "leave"}));
    EXPECT_FALSE(fixture.first.isVisible());
    EXPECT_TRUE(fixture.second.isVisible());
    EXPECT_TRUE(fixture.second.calls.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.second.calls, (QStringList{"setData", "enter"}));
    EXPECT_EQ(fixture.LastChecked(), &fixture.second);
}

TEST(DialogPage, SubPageHostReturnsTheRefusal)
{
    HostFixture fixture(PageSwitchOrder::TestAndEnter);
    EXPECT_EQ(fixture.host.ShowPage(&fixture.first), 0);
    EXPECT_EQ(fixture.first.calls, (QStringList{"testEnter", "enter"}));
    fixture.ClearCalls();

    fixture.first.testLeaveAnswer = 1;
    EXPECT_EQ(fixture.host.ShowPage(&fixture.second), 1);
    EXPECT_TRUE(fixture.second.calls.isEmpty());

    fixture.first.testLeaveAnswer = 0;
    fixture.second.testEnterAnswer = 3;
    EXPECT_EQ(fixture.host.ShowPage(&fixture.second), 3);
    EXPECT_EQ(fixture.host.CurrentPage(), &fixture.first);

    fixture.ClearCalls();
    fixture.second.testEnterAnswer = 0;
    EXPECT_EQ(fixture.host.ShowPage(&fixture.second), 0);
    EXPECT_EQ(fixture.first.calls, (QStringList{"testLeave", "leave"}));
    EXPECT_EQ(fixture.second.calls, (QStringList{"testEnter", "enter"}));
    EXPECT_EQ(fixture.host.CurrentPage(), &fixture.second);
    EXPECT_FALSE(fixture.first.isVisible());
    // The new page's first control has the focus.
    EXPECT_EQ(QApplication::focusWidget(), fixture.second.findChild<QLineEdit*>());
}

// The wizard's order as its user meets it: what is typed goes into the first field of the
// page shown, a page that will not store keeps it, and the page learns where the host goes
// and whether it is hidden after the store (10 more).
TEST(DialogPage, TheStoreArgumentTellsThePageWhereTheHostGoes)
{
    HostFixture fixture(PageSwitchOrder::SendDataMayStay);
    fixture.host.SetStoreArgument([&](CDialogPage*, CDialogPage* next, bool hidden) -> WPARAM {
        return (next == &fixture.second ? 2 : next ? 1 : 3) + (hidden ? 10 : 0);
    });
    fixture.StartOnFirst();
    auto* typed = fixture.first.findChild<QLineEdit*>();
    QTest::keyClicks(QApplication::focusWidget(), "12,5");
    EXPECT_EQ(typed->text(), "12,5");

    fixture.first.getDataAnswer = 1;
    EXPECT_EQ(fixture.host.ShowPage(&fixture.second), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.first.storeArguments, QList<WPARAM>{12});
    EXPECT_EQ(fixture.host.CurrentPage(), &fixture.first);
    EXPECT_TRUE(fixture.first.isVisible());
    EXPECT_FALSE(fixture.second.isVisible());
    EXPECT_TRUE(fixture.second.calls.isEmpty());
    EXPECT_EQ(typed->text(), "12,5");
    EXPECT_EQ(QApplication::focusWidget(), typed);
    EXPECT_EQ(fixture.LastChecked(), &fixture.first);

    fixture.first.getDataAnswer = 0;
    EXPECT_EQ(fixture.host.ShowPage(&fixture.second), 0);
    EXPECT_EQ(fixture.first.storeArguments, (QList<WPARAM>{12, 12}));
    EXPECT_TRUE(fixture.first.visibleWhenStoring);
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.second.calls, QStringList{"setData"});
    EXPECT_EQ(QApplication::focusWidget(), fixture.second.findChild<QLineEdit*>());

    // Back to the first page, a store in place, one as the host is hidden, and a leave
    // without a next page.
    fixture.host.ShowPage(&fixture.first);
    EXPECT_EQ(fixture.second.storeArguments, QList<WPARAM>{11});
    fixture.host.StoreCurrentPage();
    fixture.host.StoreCurrentPage(true);
    fixture.host.LeavePage();
    EXPECT_EQ(fixture.first.storeArguments, (QList<WPARAM>{12, 12, 3, 13, 13}));
}

// A host that is itself left keeps its page current: the page stores as the order has it, and
// gets its data again once the host is shown again.
TEST(DialogPage, AHostThatIsLeftStoresItsPageAndReloadsItLater)
{
    const struct
    {
        PageSwitchOrder order;
        LRESULT CRecordingPage::*refusal; // the answer by which the page refuses
        QStringList storedWhenRefusing;
        bool refusalChecksTheButton;
        QStringList stored;
        QStringList reloaded;
    } cases[] = {
        {PageSwitchOrder::SendData, &CRecordingPage::getDataAnswer, {"getData"}, false, {"getData"}, {"setData"}},
        {PageSwitchOrder::SendDataMayStay, &CRecordingPage::getDataAnswer, {"getData"}, true, {"getData"}, {"setData"}},
        {PageSwitchOrder::SendDataPostEnter,
         &CRecordingPage::getDataAnswer,
         {"getData", "leave"},
         true,
         {"getData", "leave"},
         {"setData", "enter"}},
        {PageSwitchOrder::TestAndEnter,
         &CRecordingPage::testLeaveAnswer,
         {"testLeave"},
         false,
         {"testLeave", "leave"},
         {"enter"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.order));
        HostFixture fixture(c.order);
        // Without a current page the host shows the one it starts with.
        EXPECT_EQ(fixture.host.StoreCurrentPage(), 0);
        fixture.host.ReloadCurrentPage(&fixture.first);
        EXPECT_EQ(fixture.host.CurrentPage(), &fixture.first);
        QCoreApplication::processEvents();
        fixture.ClearCalls();
        fixture.checked.clear();

        fixture.first.*c.refusal = 4;
        EXPECT_EQ(fixture.host.StoreCurrentPage(true), 4);
        EXPECT_EQ(fixture.first.calls, c.storedWhenRefusing);
        EXPECT_EQ(fixture.checked.size(), c.refusalChecksTheButton ? 1 : 0);
        EXPECT_EQ(fixture.host.CurrentPage(), &fixture.first);
        EXPECT_TRUE(fixture.first.isVisible());

        fixture.ClearCalls();
        fixture.first.*c.refusal = 0;
        EXPECT_EQ(fixture.host.StoreCurrentPage(true), 0);
        EXPECT_EQ(fixture.first.calls, c.stored);
        EXPECT_EQ(fixture.host.CurrentPage(), &fixture.first);
        EXPECT_TRUE(fixture.first.isVisible());

        // The focus went elsewhere meanwhile; the reloaded page takes it back.
        fixture.ClearCalls();
        fixture.first.findChild<QLineEdit*>()->clearFocus();
        ASSERT_EQ(QApplication::focusWidget(), nullptr);
        fixture.host.ReloadCurrentPage(&fixture.second);
        EXPECT_TRUE(fixture.first.calls.isEmpty());
        QCoreApplication::processEvents();
        EXPECT_EQ(fixture.first.calls, c.reloaded);
        EXPECT_EQ(fixture.host.CurrentPage(), &fixture.first);
        EXPECT_FALSE(fixture.second.isVisible());
        if (c.order == PageSwitchOrder::TestAndEnter) {
            EXPECT_EQ(QApplication::focusWidget(), fixture.first.findChild<QLineEdit*>());
        }
    }
}

// A plug-in page stored while its host stays shown (before a file is written) is not left: it
// goes on with what it does while shown, and a reload of the host's data does not enter it a
// second time. Left with its host, it is entered again once the host is shown again.
TEST(DialogPage, APluginPageStoredInPlaceStaysEntered)
{
    HostFixture fixture(PageSwitchOrder::SendDataPostEnter);
    fixture.StartOnFirst();
    fixture.checked.clear();

    EXPECT_EQ(fixture.host.StoreCurrentPage(), 0);
    EXPECT_EQ(fixture.first.calls, QStringList{"getData"});
    fixture.host.ReloadCurrentPage(&fixture.second);
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.first.calls, (QStringList{"getData", "setData"}));
    EXPECT_TRUE(fixture.first.isVisible());
    EXPECT_TRUE(fixture.checked.isEmpty());

    // One that refuses is stored in place all the same and gets its button checked again.
    fixture.ClearCalls();
    fixture.first.getDataAnswer = 4;
    EXPECT_EQ(fixture.host.StoreCurrentPage(), 4);
    EXPECT_EQ(fixture.first.calls, QStringList{"getData"});
    EXPECT_EQ(fixture.LastChecked(), &fixture.first);
    fixture.first.getDataAnswer = 0;

    // Left with the host, then a store in place meanwhile: entered again once.
    fixture.ClearCalls();
    fixture.host.StoreCurrentPage(true);
    fixture.host.StoreCurrentPage();
    fixture.host.ReloadCurrentPage(&fixture.second);
    fixture.host.ReloadCurrentPage(&fixture.second);
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.first.calls, (QStringList{"getData", "leave", "getData", "setData", "enter", "setData"}));
}

// Every order chooses the focus once the page shown has its data (its posted set-data, or
// the enter message of a sub-page): the first enabled text field that takes the focus with
// Tab, past the lists and read-only fields before it (a key typed into a list picks an entry,
// and some entries empty the page). Data that leave the page no text field leave the focus
// on the page itself, never on a choice; a letter and a wheel change nothing there, and Tab
// goes on into the page's controls.
TEST(DialogPage, EveryOrderFocusesTheFirstTextFieldOnceThePageHasItsData)
{
    for (PageSwitchOrder order : {PageSwitchOrder::SendData, PageSwitchOrder::SendDataMayStay,
                                  PageSwitchOrder::SendDataPostEnter, PageSwitchOrder::TestAndEnter}) {
        SCOPED_TRACE(static_cast<int>(order));
        HostFixture fixture(order);
        auto* field = fixture.second.findChild<QLineEdit*>();
        auto* state = new QComboBox(&fixture.second);
        state->addItems({QStringLiteral("flüssig"), QStringLiteral("gasförmig")});
        auto* shown = new QLineEdit(QStringLiteral("293,0"), &fixture.second);
        shown->setReadOnly(true);
        fixture.second.layout()->addWidget(state);
        fixture.second.layout()->addWidget(shown);
        QWidget::setTabOrder(state, shown);
        QWidget::setTabOrder(shown, field);
        // The field is open only once the data say so, as the value fields of a medium are.
        bool open = true;
        field->setEnabled(false);
        fixture.second.onData = [&] { field->setEnabled(open); };
        fixture.StartOnFirst();
        ASSERT_EQ(fixture.host.ShowPage(&fixture.second), 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), field);
        QTest::keyClicks(QApplication::focusWidget(), "g");
        EXPECT_EQ(field->text(), "g");
        EXPECT_EQ(state->currentIndex(), 0);

        fixture.host.ShowPage(&fixture.first);
        QCoreApplication::processEvents();
        open = false;
        fixture.host.ShowPage(&fixture.second);
        QCoreApplication::processEvents();
        EXPECT_FALSE(field->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), &fixture.second);
        QTest::keyClicks(QApplication::focusWidget(), "g");
        TurnWheel(QApplication::focusWidget(), -1);
        EXPECT_EQ(state->currentIndex(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), state);
    }
}

// A page switched to starts at its first text field, wherever its data put the focus while it
// was filled (a later field, a field it then hides): a name typed right after the switch lands
// in the first field. Shown again in place, the field the user types in keeps the focus.
TEST(DialogPage, APageSwitchedToStartsAtItsFirstFieldWhereverItsDataPutTheFocus)
{
    for (PageSwitchOrder order : {PageSwitchOrder::SendData, PageSwitchOrder::SendDataMayStay,
                                  PageSwitchOrder::SendDataPostEnter, PageSwitchOrder::TestAndEnter}) {
        for (bool hidden : {false, true}) {
            SCOPED_TRACE(QStringLiteral("order %1, focused field hidden %2").arg(int(order)).arg(hidden).toStdString());
            HostFixture fixture(order);
            auto* name = fixture.second.findChild<QLineEdit*>();
            auto* flow = new QLineEdit(QStringLiteral("300,0"), &fixture.second);
            fixture.second.layout()->addWidget(flow);
            QWidget::setTabOrder(name, flow);
            fixture.second.onData = [&] {
                flow->setFocus();
                flow->setVisible(!hidden);
            };
            fixture.StartOnFirst();
            ASSERT_EQ(fixture.host.ShowPage(&fixture.second), 0);
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), name);
            QTest::keyClicks(QApplication::focusWidget(), "CO2");
            EXPECT_EQ(name->text(), "CO2");
            EXPECT_EQ(flow->text(), "300,0");

            fixture.second.onData = nullptr;
            flow->show();
            flow->setFocus();
            fixture.host.ReloadCurrentPage(&fixture.first);
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), flow);
        }
    }
}

// A page whose plug-in failed is sent nothing more: it is hidden as it stands.
TEST(DialogPage, AForgottenPageIsHiddenWithoutMessages)
{
    HostFixture fixture(PageSwitchOrder::SendDataPostEnter);
    fixture.StartOnFirst();
    fixture.host.ForgetCurrentPage();
    EXPECT_EQ(fixture.host.CurrentPage(), nullptr);
    EXPECT_FALSE(fixture.first.isVisible());
    EXPECT_EQ(fixture.host.ShowPage(&fixture.second), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fixture.first.calls.isEmpty());
    EXPECT_EQ(fixture.second.calls, (QStringList{"setData", "enter"}));
}

TEST(DialogPage, EnterMovesTheFocusAndEscapeDoesNothing)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* page = new CDialogPage(0, &dialog);
    layout->addWidget(page);
    auto* pageLayout = new QVBoxLayout(page);
    auto* name = new QLineEdit(page);
    auto* remark = new QPlainTextEdit(page);
    auto* number = new QLineEdit(page);
    pageLayout->addWidget(name);
    pageLayout->addWidget(remark);
    pageLayout->addWidget(number);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(remark->hasFocus());
    // A multi-line field keeps Enter for its line breaks.
    QTest::keyClicks(remark, "a");
    QTest::keyClick(remark, Qt::Key_Return);
    EXPECT_TRUE(remark->hasFocus());
    EXPECT_EQ(remark->toPlainText(), "a\n");

    number->setFocus();
    QTest::keyClick(number, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

// A page hosting plug-in pages as a person uses it: a vertical tool bar built from the
// pages' own button descriptions, and clicks on its buttons. Saved as a picture for a
// person to look at.
TEST(DialogPage, ToolBarClicksSwitchPagesAndARefusingPageKeepsItsButton)
{
    struct CDescribedPage : CRecordingPage
    {
        CDescribedPage(int commandId, const QString& label, QColor color, QWidget* parent)
            : CRecordingPage(label, parent)
        {
            QPixmap image(32, 32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setBrush(color);
            painter.drawEllipse(2, 2, 28, 28);
            painter.end();
            m_pageInfo.commandId = commandId;
            m_pageInfo.text = label;
            m_pageInfo.icon = QIcon(image);
            m_pageInfo.checkGroup = 1;
            auto* layout = new QGridLayout(this);
            layout->addWidget(new QLabel(label + " [mA]", this), 0, 0);
            auto* field = new CNumericEdit(this);
            field->SetDecimalMode(true);
            layout->addWidget(field, 0, 1);
            layout->setRowStretch(1, 1);
        }
    };
    QWidget window;
    auto* layout = new QGridLayout(&window);
    auto* toolBar = new CDynamicToolBar(&window);
    CDescribedPage device(0x3F01, "Gerät", QColor(230, 180, 60), &window);
    CDescribedPage output(0x3F02, "Ausgang", QColor(90, 200, 120), &window);
    layout->addWidget(toolBar, 0, 0);
    layout->addWidget(&device, 0, 1);
    layout->addWidget(&output, 0, 1);
    device.hide();
    output.hide();

    QList<ToolBarButtonInfo> buttons;
    for (CDialogPage* page : {static_cast<CDialogPage*>(&device), static_cast<CDialogPage*>(&output)}) {
        const DialogPageInfo info = page->GetPageInfo();
        buttons.append({page, info.commandId, info.text, info.icon, info.text, info.checkGroup, info.separatorBefore});
    }
    toolBar->SetButtons(buttons, 0x3F01, 0x3F02, true);
    CPageHost host(PageSwitchOrder::SendDataPostEnter);
    QObject::connect(toolBar, &CDynamicToolBar::CommandTriggered, &host, [&](int commandId) {
        for (const ToolBarButtonInfo& button : buttons)
            if (button.commandId == commandId)
                host.ShowPage(static_cast<CDialogPage*>(button.data));
    });
    QObject::connect(&host, &CPageHost::PageChecked, toolBar,
                     [&](CDialogPage* page) { toolBar->CheckButton(page->GetPageInfo().commandId); });
    window.resize(360, 220);
    window.show();
    QApplication::setActiveWindow(&window);
    auto click = [&](int commandId) {
        QTest::mouseClick(toolBar->widgetForAction(toolBar->GetButton(commandId)), Qt::LeftButton);
        QCoreApplication::processEvents();
    };

    click(0x3F01);
    EXPECT_EQ(host.CurrentPage(), &device);
    EXPECT_EQ(device.calls, (QStringList{"setData", "enter"}));
    EXPECT_TRUE(toolBar->GetButton(0x3F01)->isChecked());

    // The device page will not let go: its button is pressed again.
    device.getDataAnswer = 1;
    click(0x3F02);
    EXPECT_EQ(host.CurrentPage(), &device);
    EXPECT_TRUE(toolBar->GetButton(0x3F01)->isChecked());
    EXPECT_FALSE(toolBar->GetButton(0x3F02)->isChecked());
    EXPECT_TRUE(output.calls.isEmpty());

    device.getDataAnswer = 0;
    click(0x3F02);
    EXPECT_EQ(host.CurrentPage(), &output);
    EXPECT_TRUE(output.isVisible());
    EXPECT_FALSE(device.isVisible());
    EXPECT_TRUE(toolBar->GetButton(0x3F02)->isChecked());
    EXPECT_EQ(output.calls, (QStringList{"setData", "enter"}));
    EXPECT_EQ(QApplication::focusWidget(), output.findChild<CNumericEdit*>());

    ASSERT_TRUE(QDir().mkpath(OSR_ARTIFACT_DIR));
    EXPECT_TRUE(window.grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/page-host.png")));
}

TEST(WindowPlacement, SavedSizeAndPositionComeBack)
{
    const QString key = QStringLiteral("Software\\telquist\\applib_tests\\Placement");
    QWidget window;
    window.setGeometry(40, 50, 320, 240);
    window.show();
    ASSERT_TRUE(CWindowPlacement::Save(window, key, "Demo"));

    QWidget again;
    EXPECT_FALSE(CWindowPlacement::Restore(again, key, "Unknown"));
    ASSERT_TRUE(CWindowPlacement::Restore(again, key, "Demo"));
    EXPECT_EQ(again.size(), QSize(320, 240));

    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::CurrentUser, key, "Damaged", "not a placement"));
    EXPECT_FALSE(CWindowPlacement::Restore(again, key, "Damaged"));
    EXPECT_EQ(again.size(), QSize(320, 240));
}
