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

// The value fields of a medium and its flow, as a page names them to the user.
enum class MediumField { None, Temperature, Pressure, Density, Viscosity, MaxFlow, Compressibility };

// The first field whose value no medium can have once its standardised values are computed
// (ComputeMediumNormValues): a temperature at or below 0 K, a gas at or below 0 bar abs. (each
// in a unit; a value without one is incomplete) or with a compressibility factor at or below
// 0, or any number or standardised value that is not finite (which no order file or
// production row takes back). None when all can be.
MediumField ImpossibleMediumValue(const SubstanceData& medium, const FlowData& flow, const MediumDensities& densities);

// Gas densities between normal and operating conditions; pressure in bar absolute,
// temperature in K, densities in kg/l.
double GasDensityToOperating(double density, double pressure, double temperature, double compressibility);
double GasDensityToNormal(double density, double pressure, double temperature, double compressibility);
