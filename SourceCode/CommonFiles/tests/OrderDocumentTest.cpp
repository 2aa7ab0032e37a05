/*
 * Checks COrderDocument's lifecycle: what New keeps and resets, the static defaults for standard
 * gas and liquid media, adding calculations and resetting, deep copies, result arrays sized by
 * NumData, revision stamps and user-unit registration. Documents come from MakeSampleOrder or are
 * built empty, and fixed text fields are read through FixedTextBytes or GetFixedText.
 * CopiesAreDeep uses OrderDifference with the Memory store to show that edits to a copy leave the
 * original unchanged.
 */
#include <gtest/gtest.h>

#include "CommonFilesTestSupport.h"
#include "FileVersion.h"
#include "FixedText.h"
#include "OrderComparison.h"
#include "OrderDocument.h"
#include "ProgramFolder.h"
#include "UserUnits.h"

TEST(OrderDocument, NewKeepsUserAndOverridesAndMakesOneStandardConversion)
{
    COrderDocument document = MakeSampleOrder();
    CopyFixedText(document.UserName, "expert");
    document.AccessLevel = ACCESS_EXPERT;

    // New keeps who is working and the security overrides, but starts over with one default
    // calculation and no revisions.
    document.New(QDate(2027, 3, 1));

    ASSERT_EQ(document.CalculationCount(), 1);
    // After New the single calculation is selected, unlike after AddCalculation, which leaves
    // CurrentCalculation at -1.
    EXPECT_EQ(document.CurrentCalculation, 0);
    EXPECT_EQ(document.RevisionCount(), 0);
    EXPECT_EQ(FixedTextBytes(document.UserName), "expert");
    EXPECT_EQ(document.AccessLevel, ACCESS_EXPERT);
    EXPECT_EQ(document.Security.OverrideRuMin, 1);
    EXPECT_EQ(document.Security.OverrideRuTableMin, 1);
    // The commission number is emptied, while the position and revision fields read the values
    // pinned below.
    EXPECT_EQ(FixedTextBytes(document.Header.ComissionNo), "");
    EXPECT_EQ(FixedTextBytes(document.Header.PositionNo), "001");
    EXPECT_EQ(FixedTextBytes(document.Header.SubPositionNo), "7");
    EXPECT_EQ(FixedTextBytes(document.Header.RevisionIndex), "0");
    EXPECT_EQ(document.Device.DeviceDataId, 0);

    const CalculationRecord& record = *document.GetCurrentCalculation();
    EXPECT_EQ(GetFixedText(record.Name), "Standard-Umrechnung");
    EXPECT_EQ(record.Results.NumData, 0);
    EXPECT_EQ(record.ScaleCount(), 0);
    // Media[0] is the operating medium, set up as a liquid with the unit indices and values pinned
    // here.
    const SubstanceData& operating = record.Media[0];
    EXPECT_EQ(operating.Aggregate, AGGREGATE_LIQUID);
    EXPECT_EQ(operating.Temperature.UnitIndex, 1);
    EXPECT_EQ(operating.Pressure.UnitIndex, 2);
    EXPECT_EQ(operating.PressureReference, 1);
    EXPECT_EQ(operating.Density.UnitIndex, 27);
    EXPECT_EQ(operating.DensityReference, 2);
    EXPECT_EQ(operating.Viscosity.UnitIndex, 1);
    EXPECT_EQ(operating.Concentration, 100.0);
    EXPECT_EQ(operating.CompressibilityFactor, 1.0);
    EXPECT_EQ(operating.Temperature.Value, 0.0);
    EXPECT_EQ(operating.Temperature.ConversionOffset, 0.0);
    EXPECT_EQ(FixedTextBytes(operating.Density.UnitName), "");
    EXPECT_EQ(record.Flows[0].FlowType, 0);
    EXPECT_EQ(record.Flows[0].MaxFlow.UnitIndex, 0);
    // The reference medium is water.
    EXPECT_EQ(record.Media[1].Aggregate, AGGREGATE_STANDARD_LIQUID);
    EXPECT_EQ(record.Media[1].Pressure.NormValue, 2.013);
}

TEST(OrderDocument, StandardMediaTables)
{
    CalculationRecord record;
    COrderDocument::InitCalculationRecord(record);
    CopyFixedText(record.Media[1].Name, "Luft");
    // Fills a medium by index into the record's two media; only the two calls before the null
    // record and index 2 show in the checks, since those two change nothing.
    COrderDocument::SetStandardGasDefaults(&record, 1);
    COrderDocument::SetStandardLiquidDefaults(&record, 0);
    // A null record is accepted and has no effect.
    COrderDocument::SetStandardLiquidDefaults(nullptr, 0);
    COrderDocument::SetStandardGasDefaults(&record, 2); // no such medium: nothing

    const SubstanceData& air = record.Media[1];
    EXPECT_EQ(FixedTextBytes(air.Name), "Luft"); // names are not written
    EXPECT_EQ(air.Aggregate, AGGREGATE_STANDARD_GAS);
    EXPECT_EQ(air.PressureReference, 2);
    EXPECT_EQ(air.Density.Value, 1.293);
    // NormValue equals Value times ConversionFactor here: 1.293 × 0.001 = 0.001293.
    EXPECT_EQ(air.Density.NormValue, 0.001293);
    EXPECT_EQ(air.Density.UnitIndex, 29);
    EXPECT_EQ(air.Density.ConversionFactor, 0.001);
    EXPECT_EQ(FixedTextBytes(air.Density.UnitName), "kg/m\xB3");
    EXPECT_EQ(air.DensityReference, 1);
    EXPECT_EQ(air.Viscosity.Value, 0.0181);
    EXPECT_EQ(record.Flows[1].VolumeReference, 1);
    EXPECT_EQ(record.Flows[1].MaxFlow.UnitIndex, 74);

    const SubstanceData& water = record.Media[0];
    EXPECT_EQ(water.Aggregate, AGGREGATE_STANDARD_LIQUID);
    EXPECT_EQ(water.Temperature.NormValue, 293.0);
    EXPECT_EQ(water.Temperature.ConversionOffset, 273.0);
    EXPECT_EQ(FixedTextBytes(water.Temperature.UnitName), "C");
    EXPECT_EQ(FixedTextBytes(water.Viscosity.UnitName), "mPa.s");
    // Filling a standard liquid also sets that medium's flow, to type 2 with a maximum flow in
    // kg/h.
    EXPECT_EQ(record.Flows[0].FlowType, 2);
    EXPECT_EQ(record.Flows[0].MaxFlow.UnitIndex, 27);
    EXPECT_EQ(FixedTextBytes(record.Flows[0].MaxFlow.UnitName), "kg/h");
}

TEST(OrderDocument, AddCalculationAndResetKeepCurrentAndUserAsTold)
{
    COrderDocument document;
    // A fresh document has no selected calculation, and GetCurrentCalculation returns nullptr for
    // it.
    EXPECT_EQ(document.CurrentCalculation, -1);
    EXPECT_EQ(document.GetCurrentCalculation(), nullptr);
    // Returns the new record's index and does not select it.
    EXPECT_EQ(document.AddCalculation(), 0);
    EXPECT_EQ(document.CurrentCalculation, -1);
    // Without a model the new record gets the initialized defaults, such as concentration 100 for
    // Media[1].
    EXPECT_EQ(document.Calculations[0].Media[1].Concentration, 100.0);

    CalculationRecord model;
    COrderDocument::InitCalculationRecord(model);
    CopyFixedText(model.Name, "zweite");
    // With a model the new record is copied from it, name included.
    EXPECT_EQ(document.AddCalculation(&model), 1);
    EXPECT_EQ(FixedTextBytes(document.Calculations[1].Name), "zweite");

    CopyFixedText(document.UserName, "admin");
    document.AccessLevel = ACCESS_ADMINISTRATOR;
    document.Security.OverrideRuMax = 1;
    CUserUnits units;
    document.UserUnits = &units;
    document.AddRevision();
    // Reset(false) drops the calculations and revisions but keeps the user name, the overrides and
    // the UserUnits link.
    document.Reset(false);
    EXPECT_EQ(document.CalculationCount(), 0);
    EXPECT_EQ(document.RevisionCount(), 0);
    EXPECT_EQ(FixedTextBytes(document.UserName), "admin");
    EXPECT_EQ(document.Security.OverrideRuMax, 1);
    EXPECT_EQ(document.UserUnits, &units);
    // Reset(true) also clears the user name and sets the access level back to ACCESS_NORMAL.
    document.Reset(true);
    EXPECT_EQ(FixedTextBytes(document.UserName), "");
    EXPECT_EQ(document.AccessLevel, ACCESS_NORMAL);
}

TEST(OrderDocument, CopiesAreDeep)
{
    COrderDocument original = MakeSampleOrder();
    {
        COrderDocument copy = original;
        copy.Calculations[0].Results.FlowSubstance[0] = -1.0;
        copy.Calculations[0].Scales[0].Data[0].Q.push_back(9.0);
        copy.Calculations[0].Scales[0].Variables["Title"] = ScaleText{"x"};
        // Freeing the copy's results and scale arrays must leave the original's intact.
        CalculationResults::Free(&copy.Calculations[1].Results);
        ScaleSeriesEntry::FreeArray(&copy.Calculations[1].Scales);
        // The model is an element of the same document; the new third record must still carry the
        // value written at index 0 above.
        copy.AddCalculation(&copy.Calculations[0]);
        EXPECT_EQ(copy.Calculations[2].Results.FlowSubstance[0], -1.0);
    }
    // A fresh sample compared in the Memory store covers every kept field of original; an empty
    // text means no edit on the copy reached it.
    EXPECT_EQ(OrderDifference(MakeSampleOrder(), original, OrderStore::Memory), "");
}

TEST(OrderDocument, ResultArraysFollowNumData)
{
    CalculationResults results;
    CalculationResults::Free(&results);
    CalculationResults::Free(nullptr);
    EXPECT_EQ(results.NumData, 0);
    EXPECT_TRUE(results.FlowSubstance.empty());

    // Allocate(n) sets NumData to n and every array listed in kPointArrays to n zeros; Allocate(0)
    // empties them.
    ASSERT_TRUE(results.Allocate(4));
    EXPECT_EQ(results.NumData, 4);
    for (auto array : CalculationResults::kPointArrays)
        EXPECT_EQ((results.*array), std::vector<double>(4, 0.0));
    ASSERT_TRUE(results.Allocate(0));
    EXPECT_EQ(results.NumData, 0);
    EXPECT_TRUE(results.OutputMa.empty());

    ScaleSeriesEntry entry;
    // Init marks a slot's Calculation and Subdivisions unset with -1, and Free sets Calculation
    // back to 0.
    ScaleSeriesEntry::Init(&entry);
    EXPECT_EQ(entry.Data[1].Calculation, -1);
    EXPECT_EQ(entry.Data[1].Subdivisions, -1);
    ScaleSeriesEntry::Free(&entry);
    EXPECT_EQ(entry.Data[1].Calculation, 0);
}

TEST(OrderDocument, AddRevisionRecordsUserTimeAndProgramVersion)
{
    COrderDocument document;
    // A user name holding a byte above 127 must be copied byte for byte.
    CopyFixedText(document.UserName, "M\xFCller");
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_EQ(document.AddRevision(), 0);
    const RevisionEntry& entry = document.Revisions[0];
    EXPECT_EQ(FixedTextBytes(entry.User), "M\xFCller");
    EXPECT_EQ(GetFixedText(entry.Version), FileVersionText(GetExecutablePath()));
    // The test executable's file version reads as this text.
    EXPECT_EQ(GetFixedText(entry.Version), "1.0.0.0");
    // The record keeps the local wall clock's fields.
    const QDateTime stamped = FromSystemTime(entry.Date);
    // Both bounds, widened by one second each way, go through the same ToSystemTime conversion as
    // the stamp, so precision the record drops is dropped from them too.
    EXPECT_GE(stamped, FromSystemTime(ToSystemTime(before)));
    EXPECT_LE(stamped, FromSystemTime(ToSystemTime(QDateTime::currentDateTime().addSecs(1))));
}

TEST(OrderDocument, RegistersOnlyUserDefinedUnitsOfTheRightKind)
{
    CUserUnits units;
    COrderDocument document;
    document.AddCalculation();
    CalculationRecord& record = document.Calculations[0];
    auto setUnit = [](PhysicalValue& value, int index, const char* name, double factor) {
        value.UnitIndex = index;
        CopyFixedText(value.UnitName, name);
        value.ConversionFactor = factor;
    };
    // A name with unit index 0 marks a user-defined unit; in this test FlowType 1 registers as
    // mass flow and 2 as volume flow.
    setUnit(record.Flows[0].MaxFlow, 0, "t/h", 1000.0);
    record.Flows[0].FlowType = 1;
    setUnit(record.Flows[1].MaxFlow, 0, "* m3/h", 1000.0);
    record.Flows[1].FlowType = 2;
    setUnit(record.Media[0].Temperature, 3, "K", 1.0); // a table unit
    setUnit(record.Media[0].Pressure, 0, "", 1.0);     // no name
    // Index -1 is still registered; it shows up as entry 2.
    setUnit(record.Media[1].Pressure, -1, "psi", 0.0689476);
    setUnit(record.Media[1].Viscosity, 0, "t/h", 1000.0); // same name, other kind

    document.RegisterUserUnits(); // not linked yet: nothing
    EXPECT_EQ(units.GetCount(), 0);
    document.UserUnits = &units;
    document.RegisterUserUnits();
    document.RegisterUserUnits(); // equal entries are not added twice
    // Adds no fifth entry: the count stays four, and psi keeps the kind Pressure from the earlier
    // registration.
    document.RegisterUserUnit(record.Media[1].Pressure, QuantityKind(7));

    // The table unit (index 3) and the unit without a name are skipped; names gain a "* " prefix
    // unless they start with it already, and "t/h" appears twice because its two uses are of
    // different kinds.
    ASSERT_EQ(units.GetCount(), 4);
    EXPECT_EQ(FixedTextBytes(units.GetAt(0).UnitName), "* t/h");
    EXPECT_EQ(units.GetAt(0).Kind, QuantityKind::MassFlow);
    EXPECT_EQ(FixedTextBytes(units.GetAt(1).UnitName), "* m3/h");
    EXPECT_EQ(units.GetAt(1).Kind, QuantityKind::VolumeFlow);
    EXPECT_EQ(FixedTextBytes(units.GetAt(2).UnitName), "* psi");
    EXPECT_EQ(units.GetAt(2).Kind, QuantityKind::Pressure);
    EXPECT_EQ(units.GetAt(3).Kind, QuantityKind::Viscosity);
}
