/*
 * Checks CConversionList as a view over an order's conversions: numbered rows, selection through
 * the document's CurrentCalculation, renaming into a fixed-size field, and adding. An added
 * conversion copies only media and flows from the current one. The fixture sets up three named
 * conversions with the second one selected.
 */
#include <gtest/gtest.h>

#include "ConversionList.h"
#include "FixedText.h"
#include "OrderDocument.h"

namespace {

class ConversionListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // New leaves one conversion, and the two Adds make three.
        m_document.New();
        m_list.Add();
        m_list.Add();
        m_list.Rename(0, "Wasser");
        m_list.Rename(1, "Luft");
        m_list.Rename(2, QString::fromUtf8("Öl"));
        m_list.Select(1);
    }

    COrderDocument m_document;
    CConversionList m_list{m_document};
};

} // namespace

TEST_F(ConversionListTest, RowsAreNumberedFromZeroWithTheCurrentSelected)
{
    const auto rows = m_list.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Number, "0");
    EXPECT_EQ(rows[2].Number, "2");
    EXPECT_EQ(rows[2].Name, QString::fromUtf8("Öl"));
    EXPECT_EQ(m_list.SelectedRow(), 1);

    // An index outside 0 to 2 is refused and leaves the selection at 1.
    EXPECT_FALSE(m_list.Select(3));
    EXPECT_FALSE(m_list.Select(-1));
    EXPECT_EQ(m_document.CurrentCalculation, 1);
    m_document.CurrentCalculation = 7; // out of the list: nothing selected
    EXPECT_EQ(m_list.SelectedRow(), -1);
}

TEST_F(ConversionListTest, RenameStoresTheNameCutToItsField)
{
    EXPECT_TRUE(m_list.Rename(1, ""));
    EXPECT_EQ(FixedTextBytes(m_document.Calculations[1].Name), "");
    // An 80-character name is cut to 63 characters, the size of the field.
    EXPECT_TRUE(m_list.Rename(1, QString(80, 'x')));
    EXPECT_EQ(m_list.NameOf(1), QString(63, 'x'));
    EXPECT_FALSE(m_list.Rename(3, "none"));
    EXPECT_FALSE(m_list.Rename(-1, "none"));
}

TEST_F(ConversionListTest, ANewConversionTakesOverMediaAndFlowsOnly)
{
    CalculationRecord& current = m_document.Calculations[1];
    current.Media[0].Aggregate = AGGREGATE_GAS;
    current.Media[0].Temperature.Value = 80.0;
    current.Media[1].Density.Value = 1.293;
    current.Flows[0].MaxFlow.Value = 250.0;
    current.Flows[1].FlowType = 1;
    SetFixedText(current.Version, "1.2.3.4");
    // The source gets results and scales so the checks below can show that the new conversion does
    // not copy them.
    ASSERT_TRUE(current.Results.Allocate(10));
    current.Scales.resize(2);

    // The new conversion goes at the end, at index 3.
    const int index = m_list.Add();
    ASSERT_EQ(index, 3);
    EXPECT_EQ(m_document.CurrentCalculation, 1); // the page selects it next
    const CalculationRecord& added = m_document.Calculations[3];
    const CalculationRecord& source = m_document.Calculations[1];
    EXPECT_EQ(added.Media[0].Aggregate, AGGREGATE_GAS);
    EXPECT_EQ(added.Media[0].Temperature.Value, 80.0);
    EXPECT_EQ(added.Media[1].Density.Value, 1.293);
    EXPECT_EQ(added.Flows[0].MaxFlow.Value, 250.0);
    EXPECT_EQ(added.Flows[1].FlowType, 1);
    // Name, version, results and scales start empty. Only media and flows are taken over.
    EXPECT_EQ(FixedTextBytes(added.Name), "");
    EXPECT_EQ(FixedTextBytes(added.Version), "");
    EXPECT_EQ(added.Results.NumData, 0);
    EXPECT_TRUE(added.Scales.empty());
    EXPECT_EQ(source.Results.NumData, 10); // the source keeps its own

    // Without a current conversion the new one is initialised only.
    COrderDocument empty;
    CConversionList list(empty);
    EXPECT_EQ(list.Add(), 0);
    // A document without New has no current conversion, so Add has nothing to copy from.
    EXPECT_EQ(empty.CurrentCalculation, -1);
    // The new conversion still gets defaults, such as a concentration of 100.
    EXPECT_EQ(empty.Calculations[0].Media[0].Concentration, 100.0);
}
