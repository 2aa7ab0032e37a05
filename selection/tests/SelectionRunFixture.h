#pragma once
// A selection run on an order with water at 20 degrees Celsius as the operating medium
// (a volume flow in l/h), the families to search set per test, and a recording notifier.

#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>

#include "DeviceDatabase.h"
#include "RecordingNotifier.h"
#include "SelectionRun.h"
#include "SelectionSamples.h"

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

class CSelectionRunFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenShippedSelectionDatabase());
        // The program's device database, whose revision a run asks of the core's tables.
        ASSERT_EQ(g_osrDb.Open(), S_OK);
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
        g_osrDb.Close();
        CloseShippedSelectionDatabase();
    }

    CalculationRecord& Calculation() { return *m_document.GetCurrentCalculation(); }
    void SetWater(double litresPerHour) { ::SetWater(Calculation(), litresPerHour); }
    // One ticked family: its masks and its names, separated alike.
    void TickFamily(const QString& masks, const QString& names, int familyId)
    {
        g_candidateMasks.append(masks);
        g_candidateFamilies.push_back({names, familyId});
    }
    QStringList BoxTexts() const { return m_notifier.Texts(); }

    CRecordingNotifier m_notifier;
    CScopedNotifier m_scopedNotifier{&m_notifier};
    COrderDocument m_document;
};
