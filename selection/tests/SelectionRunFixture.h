#pragma once
// A selection run on an order with water at 20 degrees Celsius as the operating medium
// (a volume flow in l/h), the families to search set per test, and a recording notifier.

#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>

#include "FixedText.h"
#include "MediumNormValues.h"
#include "Notifier.h"
#include "OrderDocument.h"
#include "SelectionGlobals.h"
#include "SelectionRun.h"

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

class CSelectionRunFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_document.New();
        SetWater(1000.0);
        g_candidateMasks.clear();
        g_candidateFamilies.clear();
        g_maxDeviation = kDefaultMaxDeviation;
    }
    void TearDown() override
    {
        g_candidateMasks.clear();
        g_candidateFamilies.clear();
    }

    CalculationRecord& Calculation() { return *m_document.GetCurrentCalculation(); }
    // Water at 20 degrees Celsius with a wanted volume flow in l/h.
    void SetWater(double litresPerHour)
    {
        CalculationRecord& calculation = Calculation();
        calculation.Media[0] = COrderDocument::StandardSubstance(true);
        FlowData& flow = calculation.Flows[0];
        flow.FlowType = MediumReference::VolumeFlow;
        flow.VolumeReference = MediumReference::Operating;
        flow.MaxFlow.Value = litresPerHour;
        flow.MaxFlow.UnitIndex = 1;
        flow.MaxFlow.ConversionFactor = 1.0;
        flow.MaxFlow.ConversionOffset = 0.0;
        flow.MaxFlow.ConversionFlags = 0;
        SetFixedText(flow.MaxFlow.UnitName, QStringLiteral("l/h"));
        ComputeMediumNormValues(calculation.Media[0], flow);
    }
    // One ticked family: its masks and its names, separated alike.
    void TickFamily(const QString& masks, const QString& names, int familyId)
    {
        g_candidateMasks.append(masks);
        g_candidateFamilies.push_back({names, familyId});
    }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const CRecordingNotifier::Box& box : m_notifier.boxes)
            texts << box.text;
        return texts;
    }

    CRecordingNotifier m_notifier;
    CScopedNotifier m_scopedNotifier{&m_notifier};
    COrderDocument m_document;
};
