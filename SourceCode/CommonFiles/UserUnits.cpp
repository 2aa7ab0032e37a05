/*
 * Keeps the registry of user-defined units as a vector of fixed-width entries, and reads and
 * writes it as an XML file with one element per quantity kind. Every name passes through
 * NormaliseName before it is stored or compared, so Find, FindUnit and Add match an entry whether
 * or not the caller's name already carries the "* " prefix. Load collects the file's units in a
 * separate vector and swaps them in only when every one converts. After that it lets the linked
 * order document register its own units again.
 */
#include "UserUnits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <tinyxml.h>

#include "FixedText.h"
#include "OrderDocument.h"
#include "ProgramFolder.h"
#include "XmlFile.h"

CUserUnits g_userUnits;

namespace {

constexpr const char* kUnitsRoot = "Ostrel32-Units";

// The kinds in file order, each with its element name.
constexpr std::array<std::pair<QuantityKind, const char*>, 6> kKindElements = {{
    {QuantityKind::VolumeFlow, "VolumeFlow"},
    {QuantityKind::MassFlow, "MassFlow"},
    {QuantityKind::Temperature, "Temperature"},
    {QuantityKind::Pressure, "Pressure"},
    {QuantityKind::Density, "Density"},
    {QuantityKind::Viscosity, "Viscosity"},
}};

// Every stored or searched entry is built here, so both sides of a comparison carry the same
// normalised name, e.g. "kg/s" and "*kg/s" both become "* kg/s".
UserUnitEntry MakeEntry(std::string_view name, QuantityKind kind, double factor, double offset, int flags)
{
    UserUnitEntry entry;
    CopyFixedText(entry.UnitName, CUserUnits::NormaliseName(name));
    entry.Kind = kind;
    entry.ConversionFactor = factor;
    entry.ConversionOffset = offset;
    entry.ConversionFlags = flags;
    return entry;
}

} // namespace

bool operator==(const UserUnitEntry& left, const UserUnitEntry& right)
{
    return FixedTextBytes(left.UnitName) == FixedTextBytes(right.UnitName) && left.Kind == right.Kind &&
           left.ConversionFactor == right.ConversionFactor && left.ConversionOffset == right.ConversionOffset &&
           left.ConversionFlags == right.ConversionFlags;
}

CUserUnits::~CUserUnits() = default;

std::string CUserUnits::NormaliseName(std::string_view name)
{
    // Strips every leading '*', blank and tab, so "**\tm3/h" ends up as "* m3/h" and normalising
    // twice changes nothing.
    while (!name.empty() && (name.front() == '*' || name.front() == ' ' || name.front() == '\t'))
        name.remove_prefix(1);
    std::string normalised = "* ";
    normalised.append(name);
    // Cut to 15 bytes, leaving room for the terminator; two long names that agree in their first
    // 13 characters after the prefix become the same entry.
    if (normalised.size() > sizeof(UserUnitEntry::UnitName) - 1)
        normalised.resize(sizeof(UserUnitEntry::UnitName) - 1);
    return normalised;
}

QString CUserUnits::DefaultPath()
{
    return GetExecutableFolder() + QStringLiteral("UserUnits.xml");
}

void CUserUnits::RemoveAll()
{
    Entries.clear();
}

int CUserUnits::Find(const UserUnitEntry& entry) const
{
    // The given entry is normalised first, so a caller may pass a raw name.
    const UserUnitEntry wanted = MakeEntry(FixedTextBytes(entry.UnitName), entry.Kind, entry.ConversionFactor,
                                           entry.ConversionOffset, entry.ConversionFlags);
    for (std::size_t i = 0; i < Entries.size(); ++i)
        if (Entries[i] == wanted)
            return static_cast<int>(i);
    return -1;
}

int CUserUnits::FindUnit(std::string_view name, QuantityKind kind, double factor, double offset, int flags) const
{
    return Find(MakeEntry(name, kind, factor, offset, flags));
}

int CUserUnits::Add(const UserUnitEntry& entry)
{
    // An entry already present returns its index before the checks below, so re-adding a stored
    // unit never fails.
    const int found = Find(entry);
    if (found >= 0)
        return found;
    const std::string_view name = FixedTextBytes(entry.UnitName);
    // A name of nothing but the prefix characters is empty too.
    if (NormaliseName(name).size() <= 2 || (entry.ConversionFactor == 0.0 && entry.ConversionOffset == 0.0))
        return -1;
    Entries.push_back(
        MakeEntry(name, entry.Kind, entry.ConversionFactor, entry.ConversionOffset, entry.ConversionFlags));
    // The entry was appended, so its index is the last one.
    return GetCount() - 1;
}

int CUserUnits::AddUnit(std::string_view name, QuantityKind kind, double factor, double offset, int flags)
{
    UserUnitEntry entry;
    // The name is copied as given; Add normalises it.
    CopyFixedText(entry.UnitName, name);
    entry.Kind = kind;
    entry.ConversionFactor = factor;
    entry.ConversionOffset = offset;
    entry.ConversionFlags = flags;
    return Add(entry);
}

UserUnitEntry CUserUnits::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return UserUnitEntry{};
    return Entries[static_cast<std::size_t>(index)];
}

bool CUserUnits::Load(const QString& path)
{
    TiXmlDocument document;
    // Copy of the registry, put back when the file holds a unit that does not convert.
    std::vector<UserUnitEntry> kept = Entries;
    const TiXmlElement* root =
        LoadListFileRoot(path.isEmpty() ? DefaultPath() : path, kUnitsRoot, &document, [this] { RemoveAll(); });
    if (!root)
        return false;
    std::vector<UserUnitEntry> read;
    // A kind whose element is missing is skipped, so a file need not list all six kinds.
    for (const auto& [kind, elementName] : kKindElements) {
        const TiXmlElement* parent = root->FirstChildElement(elementName);
        if (!parent)
            continue;
        for (const TiXmlElement* unit = parent->FirstChildElement("Unit"); unit;
             unit = unit->NextSiblingElement("Unit"))
            read.push_back(MakeEntry(XmlText(unit, "UnitName"), kind, XmlDouble(unit, "ConversionFactor"),
                                     XmlDouble(unit, "ConversionOffset"), XmlInt(unit, "ConversionFlags")));
    }
    // A factor of 0 makes every value the same, one that is not finite makes none: such a
    // unit would go into orders that no reader takes back. The file is refused as a broken one.
    const auto convertible = [](const UserUnitEntry& entry) {
        return std::isfinite(entry.ConversionFactor) && entry.ConversionFactor != 0.0 &&
               std::isfinite(entry.ConversionOffset);
    };
    // One bad unit refuses the whole file, not just that unit.
    if (!std::all_of(read.begin(), read.end(), convertible)) {
        Entries = std::move(kept);
        ShowInvalidFileFormatBox();
        return false;
    }
    Entries = std::move(read);
    // Null until start-up links the document; loading before that only fills the registry.
    if (Document)
        Document->RegisterUserUnits();
    return true;
}

bool CUserUnits::Save(const QString& path) const
{
    TiXmlDocument document;
    TiXmlElement* root = AddVersionedRoot(&document, kUnitsRoot);
    // Each of the six kind elements is written, even when empty, in kKindElements order. Within a
    // kind, units keep their insertion order. An entry whose Kind is none of the six is not
    // written.
    for (const auto& [kind, elementName] : kKindElements) {
        TiXmlElement* parent = AddXmlElement(root, elementName);
        for (const UserUnitEntry& entry : Entries) {
            if (entry.Kind != kind)
                continue;
            TiXmlElement* unit = AddXmlElement(parent, "Unit");
            SetXmlText(unit, "UnitName", FixedTextBytes(entry.UnitName));
            SetXmlDouble(unit, "ConversionFactor", entry.ConversionFactor);
            SetXmlDouble(unit, "ConversionOffset", entry.ConversionOffset);
            SetXmlInt(unit, "ConversionFlags", entry.ConversionFlags);
        }
    }
    return SaveXmlFile(path.isEmpty() ? DefaultPath() : path, document);
}
