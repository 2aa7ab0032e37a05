#pragma once
// The reference medium's flow. The reference keeps the unit, flow type and volume reference
// chosen for it (its flows are shown in them); its maximum flow is never typed: it is the
// operating maximum flow as the same volume flow of the reference medium, in the reference's
// own unit, flow type and volume reference, standardised with the reference's own densities.
// Every reader and writer of an order takes a medium's flow from MediumFlow, so the pages,
// the core's inputs, the record, the order file and the production database agree also for
// an order whose stored copy is stale.

#include "OrderRecords.h"

// A flow with a unit chosen for it: a flow type and a unit of its own. The standard media's
// flow (a volume flow in the mass unit "kg/h", as orders of the earlier layout and a new
// order's reference hold it) and a flow without a unit have none.
bool HasOwnFlowUnit(const FlowData& flow);

// The reference medium's flow as given above. Where the reference has no unit of its own it
// takes the operating unit and flow type; its volume reference stays.
FlowData ReferenceFlow(const CalculationRecord& record);

// Flow 0 as stored, flow 1 as ReferenceFlow gives it.
FlowData MediumFlow(const CalculationRecord& record, int medium);

// Stores ReferenceFlow in flow 1. Where that changes the reference's unit (it had none of its
// own), the reference flows of the results are converted into the new unit: they were
// calculated in the old one.
void UpdateReferenceFlow(CalculationRecord& record);
