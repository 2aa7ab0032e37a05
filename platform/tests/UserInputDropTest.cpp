// Input a person gives through the window system while the window thread waits, read from the
// display's connection only after the wait: an X server of the test's own, and XTEST input sent
// from another connection while the window thread is held.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <thread>

#include "UserInputDrop.h"
#include "XInput.h"
#include "XServer.h"

namespace {

constexpr std::uint32_t kSpace = 0x20;

QPoint Centre(const QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// Hands out events until the condition holds; a safety net only, never a measure.
bool WaitFor(const std::function<bool()>& condition)
{
    const QDeadlineTimer guard(120000);
    while (!condition() && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return condition();
}

TEST(UserInputDrop, InputGivenWhileTheWindowThreadWaitsIsNeverCarriedOut)
{
    OSR_RUN_ON_AN_X_SERVER_OF_ITS_OWN();

    QWidget window;
    auto* waited = new QPushButton(QStringLiteral("Neustart"));
    auto* later = new QPushButton(QStringLiteral("Danach"));
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(waited);
    layout->addWidget(later);
    int waitedClicks = 0;
    int laterClicks = 0;
    QObject::connect(waited, &QPushButton::clicked, [&] { ++waitedClicks; });
    QObject::connect(later, &QPushButton::clicked, [&] { ++laterClicks; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    CXInput person(qEnvironmentVariable("DISPLAY"));
    ASSERT_TRUE(person.IsOpen());

    const struct
    {
        const char* name;
        std::function<void()> during; // given while the window thread waits
        std::function<void()> after;  // given after the wait, before the click that ends the case
    } cases[] = {
        {"a click", [&] { person.Click(Centre(waited)); }, {}},
        {"Space on the focused button",
         [&] {
             person.Key(kSpace, true);
             person.Key(kSpace, false);
         },
         {}},
        {"Space held down across the end, repeating after it", [&] { person.Key(kSpace, true); },
         [&] {
             person.Key(kSpace, true);
             person.Key(kSpace, true);
             person.Key(kSpace, false);
         }},
        {"two waits, the click in the first", [&] { person.Click(Centre(waited)); },
         [&] { const CUserInputDrop second; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        waited->setFocus();
        ASSERT_TRUE(WaitFor([&] { return waited->hasFocus(); }));
        waitedClicks = laterClicks = 0;
        {
            const CUserInputDrop drop;
            // The window thread is held as a device search or a call holds it.
            std::thread(c.during).join();
        }
        if (c.after)
            c.after();
        // Input is read in the order it was given: once this click is carried out, all before it was read.
        person.Click(Centre(later));
        ASSERT_TRUE(WaitFor([&] { return laterClicks == 1; }));
        EXPECT_EQ(waitedClicks, 0);
    }

    // What is given after the wait goes, by mouse and by key.
    waitedClicks = 0;
    person.Click(Centre(waited));
    EXPECT_TRUE(WaitFor([&] { return waitedClicks == 1; }));
    waited->setFocus();
    person.Key(kSpace, true);
    person.Key(kSpace, false);
    EXPECT_TRUE(WaitFor([&] { return waitedClicks == 2; }));
}

} // namespace
