/*
 * Reads and writes the selection program's two settings as an XML file whose root
 * "dunmere-settings" holds one "dnm" element with the texts "language" and "osrpath", stored in
 * Windows-1252 and turned into QString on reading. Load starts from the defaults, so a failed read
 * leaves them in place.
 */
#include "SelectionSettings.h"

#include <tinyxml.h>

#include "ProgramFolder.h"
#include "TextCodec.h"
#include "TraceLog.h"
#include "WinAppBase.h"
#include "XmlFile.h"

// The one instance the program reads; its constructor already holds the defaults before any Load.
CSelectionSettings g_selectionSettings;

namespace {
constexpr const char* kRootName = "dunmere-settings";
constexpr const char* kElementName = "dnm";
} // namespace

CSelectionSettings::CSelectionSettings()
{
    SetDefaults();
}

CSelectionSettings::~CSelectionSettings() = default;

QString CSelectionSettings::DefaultPath()
{
    return GetProgramFolder() + QStringLiteral("Dunmere.cfg");
}

void CSelectionSettings::SetDefaults()
{
    language = CWinAppBase::LocaleLanguageCode();
    osrpath.clear();
}

bool CSelectionSettings::Load(const QString& path)
{
    // Reset first, so a file that cannot be read, or has no "dnm" element, still leaves the locale
    // language and an empty path.
    SetDefaults();
    TiXmlDocument document;
    const TiXmlElement* root = LoadXmlRoot(path.isEmpty() ? DefaultPath() : path, kRootName, &document);
    if (!root)
        return false;
    if (const TiXmlElement* dnm = root->FirstChildElement(kElementName)) {
        language = FromCp1252(XmlText(dnm, "language"));
        osrpath = FromCp1252(XmlText(dnm, "osrpath"));
    }
    // Only reached after a root was read: an empty or missing path, even with no "dnm" element,
    // becomes the program folder's "ostrel".
    if (osrpath.isEmpty())
        osrpath = GetProgramFolder() + QStringLiteral("ostrel");
    return true;
}

bool CSelectionSettings::Save(const QString& path) const
{
    const QString file = path.isEmpty() ? DefaultPath() : path;
    TiXmlDocument document;
    // The document is built fresh from the two fields, so any other content the old file held is
    // not kept.
    TiXmlElement* dnm = AddXmlElement(AddXmlElement(&document, kRootName), kElementName);
    SetXmlText(dnm, "language", ToCp1252(language));
    SetXmlText(dnm, "osrpath", ToCp1252(osrpath));
    if (!SaveXmlFile(file, document)) {
        OSR_ERROR("CSelectionSettings::Save FAILED %s", ToCp1252(file).c_str());
        return false;
    }
    return true;
}
