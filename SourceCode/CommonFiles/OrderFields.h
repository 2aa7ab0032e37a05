#pragma once
// The fields of the order's records, each declared once: its attribute in the order file, its
// column in the production database, its kind and (texts) its width. The order file and the
// production database read and write a record by walking its list; only the indexed parts
// (media, result points, scale series, revisions) keep loops of their own.

#include <cstring>
#include <span>
#include <string_view>

#include "OrderRecords.h"

enum class OrderFieldKind {
    Text, // fixed-width Windows-1252 bytes
    Integer,
    Boolean, // an integer the order file holds as 0 or 1
    Double,
    Value, // a physical value: a child element in the file, a row of its own in the database
};

// The attribute of a field the order file holds as the element's text (the remarks).
inline constexpr const char kElementText[] = "";

template <typename Record>
struct OrderField
{
    // In the order file; nullptr: the file does not hold the field. element names the child
    // element that carries the attribute (nullptr: the record's own element).
    const char* attribute;
    const char* element;
    // In the production database; nullptr: the database does not hold the field. A value's
    // column holds the id of its row in the values table.
    const char* column;
    OrderFieldKind kind;
    int Record::*integer = nullptr;
    double Record::*number = nullptr;
    PhysicalValue Record::*value = nullptr;
    std::span<char> (*text)(Record&) = nullptr;
    std::size_t width = 0; // of a text, with its terminator

    bool InFile() const { return attribute != nullptr; }
    bool IsElementText() const { return attribute && !*attribute; }
    std::string_view TextBytes(const Record& record) const
    {
        const std::span<char> field = text(const_cast<Record&>(record));
        return std::string_view(field.data(), strnlen(field.data(), field.size()));
    }
    // Cut to the width minus the terminator; the rest of the field is zeroed.
    void SetText(Record& record, std::string_view bytes) const
    {
        const std::span<char> field = text(record);
        const std::size_t length = bytes.size() < field.size() - 1 ? bytes.size() : field.size() - 1;
        std::memcpy(field.data(), bytes.data(), length);
        std::memset(field.data() + length, 0, field.size() - length);
    }
};

namespace order_fields {

template <typename Record>
constexpr OrderField<Record> Integer(int Record::*member, const char* attribute, const char* column,
                                     const char* element = nullptr)
{
    return {attribute, element, column, OrderFieldKind::Integer, member};
}

template <typename Record>
constexpr OrderField<Record> Boolean(int Record::*member, const char* attribute, const char* column)
{
    return {attribute, nullptr, column, OrderFieldKind::Boolean, member};
}

template <typename Record>
constexpr OrderField<Record> Double(double Record::*member, const char* attribute, const char* column)
{
    return {attribute, nullptr, column, OrderFieldKind::Double, nullptr, member};
}

template <typename Record>
constexpr OrderField<Record> Value(PhysicalValue Record::*member, const char* element, const char* column)
{
    return {element, nullptr, column, OrderFieldKind::Value, nullptr, nullptr, member};
}

template <typename Record, std::size_t N, char (Record::*member)[N]>
std::span<char> TextOf(Record& record)
{
    return std::span<char>(record.*member, N);
}

template <auto member, typename Record, std::size_t N>
constexpr OrderField<Record> Text(char (Record::*)[N], const char* attribute, const char* column)
{
    return {attribute, nullptr, column, OrderFieldKind::Text, nullptr, nullptr, nullptr, &TextOf<Record, N, member>, N};
}

} // namespace order_fields

#define ORDER_TEXT_FIELD(Record, member, attribute, column) \
    order_fields::Text<&Record::member>(&Record::member, attribute, column)

// Order data of the device: "Comission" in the file, the orders table in the database.
inline const OrderField<OrderHeader> kOrderHeaderFields[] = {
    ORDER_TEXT_FIELD(OrderHeader, ComissionNo, "ComissionNo", "ComissionNo"),
    ORDER_TEXT_FIELD(OrderHeader, PositionNo, "PositionNo", "PosNo"),
    ORDER_TEXT_FIELD(OrderHeader, SubPositionNo, "SubPositionNo", "SubPosNo"),
    ORDER_TEXT_FIELD(OrderHeader, RevisionIndex, "RevisionIndex", "RevisionIdx"),
    ORDER_TEXT_FIELD(OrderHeader, SerialNo, "SerialNo", "SerialNo"),
    ORDER_TEXT_FIELD(OrderHeader, TagNo, "TagNo", "TagNo"),
    ORDER_TEXT_FIELD(OrderHeader, Remarks, kElementText, "Remarks"),
};

// The chosen device: "Device" in the file, the device table in the database.
inline const OrderField<DeviceSelection> kDeviceSelectionFields[] = {
    order_fields::Integer(&DeviceSelection::DeviceTypeId, "DeviceTypeId", "DeviceFamilyId"),
    order_fields::Integer(&DeviceSelection::ConeSize, "ConeSize", "ConeSizeId"),
    order_fields::Integer(&DeviceSelection::ConeId, "ConeId", "ConeTypeId"),
    order_fields::Integer(&DeviceSelection::FloatId, "FloatId", "FloatShapeId"),
    order_fields::Integer(&DeviceSelection::FloatMaterialId, "FloatMaterialId", "FloatMaterialId"),
    order_fields::Integer(&DeviceSelection::IndicatorId, "IndicatorId", "DisplayTypeId"),
    order_fields::Integer(&DeviceSelection::OutputSignalId, "OutputSignalId", "TransmitterTypeId"),
    order_fields::Integer(&DeviceSelection::DeviceDataId, "DeviceDataId", "DeviceDataId"),
    order_fields::Boolean(&DeviceSelection::TenPercentScale, "TenPercentScale", "TenPercentScale"),
    order_fields::Boolean(&DeviceSelection::UseStandardData, "UseStandardData", "UseStandardData"),
    ORDER_TEXT_FIELD(DeviceSelection, AlphaRuTable, "AlphaRuTable", "AruTable"),
    order_fields::Double(&DeviceSelection::FloatDiameter, "FloatDiameter", "FloatDiameter"),
    order_fields::Double(&DeviceSelection::FloatMass, "FloatMass", "FloatMass"),
    order_fields::Double(&DeviceSelection::FloatDensity, "FloatDensity", "FloatDensity"),
    order_fields::Double(&DeviceSelection::PressureDrop, nullptr, "PressureDrop"),
};

// The Ru overrides: "Security" in the file, the security table in the database.
inline const OrderField<SecurityOverrides> kSecurityOverrideFields[] = {
    order_fields::Boolean(&SecurityOverrides::OverrideRuMin, "OverrideRuMin", "OverrideRuMin"),
    order_fields::Boolean(&SecurityOverrides::OverrideRuMax, "OverrideRuMax", "OverrideRuMax"),
    order_fields::Boolean(&SecurityOverrides::OverrideRuTableMin, "OverrideRuTableMin", "OverrideRuTableMin"),
};

// The head of a conversion: "Calculation" in the file, the calculations table in the database.
inline const OrderField<CalculationRecord> kCalculationHeadFields[] = {
    ORDER_TEXT_FIELD(CalculationRecord, Name, "Name", "CalculationName"),
    ORDER_TEXT_FIELD(CalculationRecord, Version, "Version", "ProgramVersion"),
    ORDER_TEXT_FIELD(CalculationRecord, CoreVersion, "CoreVersion", "CoreVersion"),
    ORDER_TEXT_FIELD(CalculationRecord, DbVersion, "DbVersion", "DbVersion"),
    ORDER_TEXT_FIELD(CalculationRecord, SubstDbVersion, "SubstDbVersion", "SubstDbVersion"),
};

// The float data of a conversion's results: "Float" in the file only; the production database
// keeps none.
inline const OrderField<CalculatedFloat> kCalculatedFloatFields[] = {
    ORDER_TEXT_FIELD(CalculatedFloat, AlphaRuTable, "AlphaRuTable", nullptr),
    order_fields::Double(&CalculatedFloat::FloatDiameter, "FloatDiameter", nullptr),
    order_fields::Double(&CalculatedFloat::FloatMass, "FloatMass", nullptr),
    order_fields::Double(&CalculatedFloat::FloatDensity, "FloatDensity", nullptr),
};

// A medium: "Substance" or "Reference" in the file, the physical-data table in the database.
// The file reads in this order and stops at the first missing value element.
inline const OrderField<SubstanceData> kSubstanceFields[] = {
    order_fields::Integer(&SubstanceData::Aggregate, "Aggregate", "Aggregate"),
    ORDER_TEXT_FIELD(SubstanceData, Name, "Name", "SubstanceName"),
    ORDER_TEXT_FIELD(SubstanceData, Formula, "Formula", "SubstanceFormula"),
    order_fields::Double(&SubstanceData::Concentration, "Concentration", "Concentration"),
    order_fields::Value(&SubstanceData::Temperature, "Temperature", "TemperatureId"),
    order_fields::Value(&SubstanceData::Pressure, "Pressure", "PressureId"),
    order_fields::Integer(&SubstanceData::PressureReference, "Reference", "PressureReference", "Pressure"),
    order_fields::Value(&SubstanceData::Density, "Density", "DensityId"),
    order_fields::Integer(&SubstanceData::DensityReference, "Reference", "DensityReference", "Density"),
    order_fields::Value(&SubstanceData::Viscosity, "Viscosity", "ViscosityId"),
    order_fields::Double(&SubstanceData::CompressibilityFactor, "CompressibilityFactor", "CompressibilityFactor"),
};

// The flow of a medium: in the medium's element in the file, the flow-data table in the database.
inline const OrderField<FlowData> kFlowFields[] = {
    order_fields::Integer(&FlowData::FlowType, "FlowType", "FlowType"),
    order_fields::Integer(&FlowData::VolumeReference, "VolumeReference", "VolumeReference"),
    order_fields::Value(&FlowData::MaxFlow, "MaxFlow", "FlowValueId"),
};

#undef ORDER_TEXT_FIELD
