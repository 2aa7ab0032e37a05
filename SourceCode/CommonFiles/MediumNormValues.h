#pragma once
// The standardised values of a medium and its maximum flow, without any control: what the
// unit combo set shows beside the entries and what the calculation hands to the core.

#include "OrderRecords.h"

// The item data of the medium's reference lists, as the order document stores them.
namespace MediumReference {
constexpr int Gauge = 1, Absolute = 2;      // SubstanceData::PressureReference
constexpr int Normal = 1, Operating = 2;    // DensityReference, FlowData::VolumeReference
constexpr int MassFlow = 1, VolumeFlow = 2; // FlowData::FlowType
} // namespace MediumReference

// Densities in kg/l at normal conditions (1.013 bar, 273 K) and at operating conditions.
struct MediumDensities
{
    double normal = 0.0;
    double operating = 0.0;
};

// Sets the NormValue of the density, the pressure (absolute: a gauge pressure gets the
// normal pressure added), the temperature and the viscosity (with the operating density)
// of the medium, and of the flow's maximum flow (a volume flow times the density of its
// volume reference, so always a mass flow). A liquid has one density for both conditions;
// a gas density is converted from the condition it is given at.
MediumDensities ComputeMediumNormValues(SubstanceData& medium, FlowData& flow);

// Gas densities between normal and operating conditions; pressure in bar absolute,
// temperature in K, densities in kg/l.
double GasDensityToOperating(double density, double pressure, double temperature, double compressibility);
double GasDensityToNormal(double density, double pressure, double temperature, double compressibility);
