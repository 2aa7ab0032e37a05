#pragma once
// The user-defined units ("UserUnits.xml" in the program folder). Order values carry
// their unit along, so loading an order registers the units it uses here.

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "PhysicalValue.h"

class COrderDocument;

struct UserUnitEntry
{
    char UnitName[16] = {}; // always with the prefix "* ", Windows-1252
    double ConversionFactor = 0.0;
    double ConversionOffset = 0.0;
    int ConversionFlags = 0;
    QuantityKind Kind = QuantityKind(0);
};

// Name, kind, factor, offset and flags all equal (doubles compared exactly).
bool operator==(const UserUnitEntry& left, const UserUnitEntry& right);

class CUserUnits
{
public:
    CUserUnits() = default;
    virtual ~CUserUnits();

    void RemoveAll();
    // Index of the entry equal to the given one (its name normalised), or -1.
    int Find(const UserUnitEntry& entry) const;
    int FindUnit(std::string_view name, QuantityKind kind, double factor, double offset, int flags) const;
    // Index of an equal entry, else the new entry's index; -1 for an empty name or a
    // factor and offset both 0.
    int Add(const UserUnitEntry& entry);
    int AddUnit(std::string_view name, QuantityKind kind, double factor, double offset, int flags);
    int GetCount() const { return static_cast<int>(Entries.size()); }
    // All zero outside 0..count-1.
    UserUnitEntry GetAt(int index) const;

    // Empty path: the program folder's "UserUnits.xml". Load shows the format error box
    // for a missing or broken file and for a unit whose factor is 0 or whose factor or
    // offset is not finite (registry unchanged), and refuses a wrong root or version
    // (registry empty); then the linked document adds its units.
    bool Load(const QString& path = QString());
    bool Save(const QString& path = QString()) const;

    // "kg/s" and "*kg/s" both become "* kg/s", cut to the entry's width.
    static std::string NormaliseName(std::string_view name);
    static QString DefaultPath();

    // Not owned; start-up links it to g_orderDocument.
    COrderDocument* Document = nullptr;
    // In insertion order; the position is the entry's index.
    std::vector<UserUnitEntry> Entries;
};

extern CUserUnits g_userUnits;
