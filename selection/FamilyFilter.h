#pragma once
// What the device-family page asks the device database: the float materials to choose
// from, the device family number a V-number mask of the selection database stands for,
// whether a family has devices of a float material, and on leaving the page which chosen
// families lack the chosen material and what they are made of instead. No widgets: the
// page shows and collects, the tests call this directly.
//
// Masks and names of a family are split at ";" and "/" alike, as the selection run splits
// them, so every mask the run calculates is also the one checked here.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class CDeviceDatabase;

struct FloatMaterialEntry
{
    QString Name;
    int Key = 0; // OSR_FloatMaterial.OSR_ID
};

// A family chosen on the page.
struct ChosenFamily
{
    QString Masks; // the family's VNumberMask
    QString Names; // its name in the program language, one part per mask
};

class CFamilyFilter
{
public:
    CFamilyFilter(const CDeviceDatabase& database, const QString& language);

    // The float materials in the program language; false (logged, none) when the statement fails.
    bool FloatMaterials(std::vector<FloatMaterialEntry>* materials) const;
    // The answers below are none when the database could not be read (logged): a failed read
    // is never taken for "no such family" or "no such device".
    //
    // DeviceFamily of OSR_DEVICE_FAMILIES whose VNumberMask is the mask, else the first one
    // that matches the mask with "*" as "%" (LIKE); 0 when none.
    std::optional<int> FamilyNumberForMask(const QString& mask) const;
    // Whether devices of the family number are made with the material.
    std::optional<bool> HasDevice(int materialKey, int familyNumber) const;
    // The float materials of the family number's devices, in the order first met.
    std::optional<std::vector<int>> MaterialsOfFamily(int familyNumber) const;
    // Whether one of the masks has a device of the material.
    std::optional<bool> FamilyHasMaterial(const QString& masks, int materialKey) const;
    // Empty when every chosen family has a device of the material (always for key 0 or
    // less); else, for each family none of whose masks has one, its name parts with the
    // materials their devices are made of.
    std::optional<QString> MissingMaterials(const std::vector<ChosenFamily>& families, int materialKey) const;

    static QStringList SplitMasks(const QString& masks);

private:
    const CDeviceDatabase& m_database;
    QString m_language;
};

// The information page a family's description names: "%DNM_DATA%" is the program
// folder's "Data/" folder; backslashes become slashes.
QString FamilyInformationPath(const QString& description, const QString& programFolder);
