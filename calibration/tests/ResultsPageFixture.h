#pragma once
// The main window with the results page at hand: its controls by name, its grid, the
// current conversion's results, and clicks as the user makes them.

#include <QAbstractButton>
#include <QTest>
#include <vector>

#include "GridCtrl.h"
#include "MainWindowFixture.h"
#include "OrderDocument.h"
#include "PageResults.h"

class CResultsPageFixture : public CMainWindowFixture
{
protected:
    static constexpr int kOrderPage = 0x3F01;
    static constexpr int kConversionsPage = 0x3F02;
    static constexpr int kOperatingMediumPage = 0x3F03;
    static constexpr int kReferenceMediumPage = 0x3F04;
    static constexpr int kDevicePage = 0x3F05;
    static constexpr int kResultsPage = 0x3F06;

    static QString SampleOrder() { return QStringLiteral(OSR_SOURCE_DIR "/data/orders/SampleOrder.xml"); }
    // Air through the gas device.
    static QString SampleOrderAir() { return QStringLiteral(OSR_SOURCE_DIR "/data/orders/SampleOrderAir.xml"); }

    CPageResults& Page() { return Dialog().PageResults(); }
    QString Cell(int row, int column) { return Page().Grid()->GetItemText(row, column); }
    std::vector<QString> Column(int column)
    {
        std::vector<QString> texts;
        for (int row = 0; row < Page().Grid()->rowCount(); ++row)
            texts.push_back(Cell(row, column));
        return texts;
    }
    template <typename Widget>
    Widget* Control(int id)
    {
        auto* widget = Page().findChild<Widget*>(QString::number(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    void Click(int id)
    {
        QTest::mouseClick(Control<QAbstractButton>(id), Qt::LeftButton);
        ProcessEvents();
    }
    const CalculationResults& Results() { return g_orderDocument.Calculations.at(0).Results; }
    // Shows the results page again, so that it reads the document as it is now.
    void ShowResultsPageAgain()
    {
        ClickCommand(kOrderPage);
        ClickCommand(kResultsPage);
    }
};
