/*
 * Checks how CGridCtrl shrinks column widths to fit: first the static FitColumnWidths on plain
 * numbers, then FitColumnsToWidth on a shown grid that is resized afterwards.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "GridCtrl.h"

namespace {

TEST(GridCtrl, FittedColumnsCutTheWidestFirst)
{
    // Each case gives the wanted widths, the room available and the widths expected with a minimum
    // of 30. With {200, 60, 60} in 240 the total is 80 too wide, and only the widest column is
    // cut, to 120. With {300, 250, 40} in 300, both wide columns come down to 130 while the 40
    // stays.
    const struct
    {
        const char* name;
        std::vector<int> wanted;
        int available;
        std::vector<int> widths;
    } cases[] = {
        {"room for all", {50, 80}, 200, {50, 80}},
        {"one wide column", {200, 60, 60}, 240, {120, 60, 60}},
        {"two wide columns", {300, 250, 40}, 300, {130, 130, 40}},
        {"never below the minimum", {300, 300}, 20, {30, 30}},
        {"none", {}, 100, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> widths = CGridCtrl::FitColumnWidths(c.wanted, c.available, 30);
        EXPECT_EQ(widths, c.widths);
    }
}

TEST(GridCtrl, FittedColumnsStayInViewWhenTheGridIsResized)
{
    CGridCtrl grid(2, 3);
    grid.SetColumnTitles({"Key", "A long title of the second column", "Shown"});
    grid.SetItemText(0, 1, QStringLiteral("A text that is much wider than the grid will ever be"));
    grid.SetItemText(0, 2, QStringLiteral("Ja"));
    grid.setColumnHidden(0, true);
    grid.resize(200, 120);
    grid.show();
    QTest::qWait(1);
    grid.FitColumnsToWidth();
    // Column 0 is hidden, so column 2 is the last visible one; it must end inside the viewport and
    // stay wide enough for its title.
    const auto inView = [&grid] {
        return grid.columnViewportPosition(2) + grid.columnWidth(2) <= grid.viewport()->width() &&
               grid.columnWidth(2) >= grid.fontMetrics().horizontalAdvance(QStringLiteral("Shown"));
    };
    EXPECT_TRUE(inView());
    grid.resize(320, 120);
    QTest::qWait(1);
    EXPECT_TRUE(inView());
    EXPECT_GT(grid.columnWidth(1), 150) << "the wide column takes the room it gets";
    EXPECT_EQ(grid.columnViewportPosition(2) + grid.columnWidth(2), grid.viewport()->width())
        << "the last fills the rest";
}

} // namespace
