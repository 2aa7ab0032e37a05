/*
 * Checks that a page stores what it holds only into the data it was loaded from, and only after it
 * has been loaded. CFieldPage moves one line edit between the global order document and the page:
 * setData fills the edit, and getData stores it back. The fixture gives every test a fresh
 * document with two named conversions and a serial number. The tests change what the page was
 * loaded from (the current conversion, the whole document or the page's key) and then check what
 * getData wrote.
 */
#include <QLineEdit>
#include <gtest/gtest.h>

#include "DocumentPage.h"
#include "FixedText.h"
#include "OrderDocument.h"

namespace {

// A page with one field: the order's serial number or the current conversion's name.
class CFieldPage : public CDocumentPage
{
public:
    explicit CFieldPage(DataScope scope) : CDocumentPage(0, scope), edit(this) {}

    QLineEdit edit;
    // Returned by DataKey; changing it after a load makes the page no longer hold current data, as
    // AnotherKeyMeansOtherData shows.
    int key = 0;
    // Counts StoreToDocument calls, so a test can tell a skipped store from one that wrote back
    // unchanged text.
    int stores = 0;

protected:
    void LoadFromDocument() override
    {
        // Every scope other than Order, Settings included, takes the current conversion's name;
        // with no current conversion the edit keeps its text.
        if (Scope() == DataScope::Order)
            edit.setText(GetFixedText(g_orderDocument.Header.SerialNo));
        else if (CalculationRecord* calculation = g_orderDocument.GetCurrentCalculation())
            edit.setText(GetFixedText(calculation->Name));
    }
    LRESULT StoreToDocument() override
    {
        ++stores;
        if (Scope() == DataScope::Order)
            SetFixedText(g_orderDocument.Header.SerialNo, edit.text());
        else if (CalculationRecord* calculation = g_orderDocument.GetCurrentCalculation())
            SetFixedText(calculation->Name, edit.text());
        return 0;
    }
    int DataKey() const override { return key; }
};

class DocumentPageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // g_orderDocument is global, so each test starts from a fresh one; New followed by
        // AddCalculation must leave indices 0 and 1 for the names below.
        g_orderDocument = COrderDocument();
        g_orderDocument.New();
        g_orderDocument.AddCalculation();
        SetFixedText(g_orderDocument.Calculations[0].Name, QStringLiteral("eins"));
        SetFixedText(g_orderDocument.Calculations[1].Name, QStringLiteral("zwei"));
        SetFixedText(g_orderDocument.Header.SerialNo, QStringLiteral("A-1"));
    }
    void TearDown() override { g_orderDocument = COrderDocument(); }
};

TEST_F(DocumentPageTest, StoresOnlyIntoTheDocumentAndConversionItWasLoadedFrom)
{
    CFieldPage order(CDocumentPage::DataScope::Order);
    CFieldPage conversion(CDocumentPage::DataScope::Conversion);
    EXPECT_FALSE(order.HoldsCurrentData()) << "never loaded";
    // Before the first setData, getData stores nothing.
    order.getData();
    EXPECT_EQ(order.stores, 0);

    order.setData();
    conversion.setData();
    EXPECT_EQ(conversion.edit.text(), QStringLiteral("eins"));
    order.edit.setText(QStringLiteral("A-2"));
    conversion.edit.setText(QStringLiteral("eins!"));

    // Another conversion became current: the conversion's contents go nowhere, the order's
    // still belong to the order.
    g_orderDocument.CurrentCalculation = 1;
    // The page was filled from conversion 0, which is no longer current, so "eins!" reaches
    // neither name.
    conversion.getData();
    order.getData();
    EXPECT_EQ(GetFixedText(g_orderDocument.Calculations[0].Name), QStringLiteral("eins"));
    EXPECT_EQ(GetFixedText(g_orderDocument.Calculations[1].Name), QStringLiteral("zwei"));
    EXPECT_EQ(GetFixedText(g_orderDocument.Header.SerialNo), QStringLiteral("A-2"));

    // The document was replaced (New, Open, Read from database): nothing goes in.
    order.edit.setText(QStringLiteral("A-3"));
    g_orderDocument.New();
    // The page cannot tell that the document was replaced; this call marks every loaded page as
    // stale, so the "A-3" typed before is dropped.
    CDocumentPage::InvalidateLoadedData();
    order.getData();
    EXPECT_EQ(GetFixedText(g_orderDocument.Header.SerialNo), QString());
    EXPECT_FALSE(order.HoldsCurrentData());

    // Filled again, it stores again.
    order.setData();
    order.edit.setText(QStringLiteral("B-1"));
    order.getData();
    EXPECT_EQ(GetFixedText(g_orderDocument.Header.SerialNo), QStringLiteral("B-1"));
}

TEST_F(DocumentPageTest, AnotherKeyMeansOtherData)
{
    CFieldPage page(CDocumentPage::DataScope::Conversion);
    page.setData();
    EXPECT_TRUE(page.HoldsCurrentData());
    page.key = 1;
    EXPECT_FALSE(page.HoldsCurrentData());
    page.edit.setText(QStringLiteral("falsch"));
    page.getData();
    EXPECT_EQ(page.stores, 0);
    EXPECT_EQ(GetFixedText(g_orderDocument.Calculations[0].Name), QStringLiteral("eins"));
}

} // namespace

TEST_F(DocumentPageTest, SettingsAreStoredWhicheverOrderIsOpen)
{
    CFieldPage page(CDocumentPage::DataScope::Settings);
    page.getData();
    EXPECT_EQ(page.stores, 0) << "never filled: nothing to store";
    page.setData();
    g_orderDocument.New();
    CDocumentPage::InvalidateLoadedData();
    page.getData();
    // A Settings page is filled once, then stores even after the order was replaced.
    EXPECT_EQ(page.stores, 1);
}
