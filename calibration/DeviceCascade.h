#pragma once
// The logic of the device page: the device types with their pictures and the cascade of
// feature lists (cone size, cone, float shape, float material, indicator, transmitter)
// that the device database fills with the values some device variant of the chosen type
// has for the operating medium's aggregate state; the device variant lookup, the unit
// check against the transmitter, and the user-defined data (standard data, alpha-Ru
// table, float diameter, mass and density). Every choice is written into the order
// document at once. The page only shows this state and hands the user's choices on: it
// copies its expert controls into the state before each call and shows the state after.

#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class COrderDocument;
class CDeviceDatabase;

// One entry of a list: the row's text and id.
struct DeviceListItem
{
    int Id = 0;
    QString Description;
    QImage Picture; // device types only; null when the picture cannot be decoded
};

class CDeviceCascade
{
public:
    enum Level { ConeSize, Cone, Float, FloatMaterial, Indicator, Transmitter, LevelCount };

    CDeviceCascade(COrderDocument& document, const CDeviceDatabase& database);

    // Size of the type pictures.
    static constexpr int kPictureWidth = 123;
    static constexpr int kPictureHeight = 222;

    std::vector<DeviceListItem> Types;
    int TypeMark = -1; // the type list's selection mark
    std::array<std::vector<DeviceListItem>, LevelCount> Lists;
    std::array<int, LevelCount> Selected; // index into the level's list, -1 none

    // The user-defined data as the page shows them.
    QStringList AlphaRuTables;
    int AlphaRuSelection = -1;
    int UseStandardData = 0;
    double FloatDiameter = 0.0;
    double FloatMass = 0.0;
    double FloatDensity = 0.0;

    // The page's start: alpha-Ru names, types, the cone sizes of the order's type, the
    // check box on and the standard data.
    void Initialise();
    bool FillDeviceTypes();
    // Clears the level's list and every list below it and fills it from the database.
    bool FillLevel(int level);
    // The user activated type index (-1: the mark is outside the list).
    void ActivateType(int index);
    // The user chose entry index of a feature list (choosing the selected entry again runs
    // the step again).
    void Choose(int level, int index);
    // After a choice: lower levels -1 and no device, the next list filled, the standard
    // data, and a single entry chosen by itself.
    void ResetAfter(int level); // -1: after the type
    bool FindDeviceVariant();
    // The text of the unit check against the order's transmitter; empty when every unit
    // is accepted or there is no conversion to check.
    QString TransmitterUnitWarning() const;
    bool FillAlphaRuTables();
    // True when the device data row was found.
    bool LoadStandardData(int deviceDataId);
    void OnUseStandardData();
    // The expert edits are enabled only while the standard data are not used.
    bool ExpertValuesEditable() const { return UseStandardData == 0; }

    // The page protocol: show the document, store the user-defined data.
    void SetData();
    void GetData();

    // The operating medium of the current conversion is a liquid; with no conversion the
    // medium counts as a liquid.
    bool IsLiquid() const;
    // The document's id of a level.
    int DocumentId(int level) const;

private:
    void SetDocumentId(int level, int id);
    // The user-defined data as the order holds them.
    void TakeUserData();
    int FindItem(const std::vector<DeviceListItem>& items, int id) const;
    int FindAlphaRuTable(const QString& name) const;

    COrderDocument& m_document;
    const CDeviceDatabase& m_database;
};
