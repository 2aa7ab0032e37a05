/*
 * Holds the program's settings in one global object and reads and writes them as an XML file. Load
 * first resets everything to the defaults and then overwrites the fields from three child elements
 * of the settings root. Save writes every field back under the same elements. Texts go through the
 * Windows-1252 code page in both directions. A connection name resolves to a ".udl" file in the
 * program folder only when it is not a "no connection" marker and is a plain file name. Markers
 * are the built-in text, the loaded module's text and any texts registered with
 * AddNoConnectionText.
 */
#include "ProgramConfig.h"

#include <tinyxml.h>

#include "CommonFilesStringIds.h"
#include "ProgramFolder.h"
#include "ResourceStrings.h"
#include "TextCodec.h"
#include "TraceLog.h"
#include "WinAppBase.h"
#include "XmlFile.h"

// This object is built during static initialisation, so the constructor's SetDefaults runs before
// the string table is filled, and DbConnection starts empty.
CProgramConfig g_programConfig;

namespace {

constexpr const char* kSettingsRoot = "ostrel32-settings";

// The string table is empty while the globals are constructed; no text then.
QString NoConnectionText()
{
    const CStringTable& module = CurrentResourceModule();
    // Contains is checked first so that Get is never asked for an id the table lacks.
    return module.Contains(IDS_NO_DB_CONNECTION) ? module.Get(IDS_NO_DB_CONNECTION) : QString();
}

QStringList& OtherNoConnectionTexts()
{
    // As a function-local static, the list exists as soon as it is first used, even by other
    // static initialisers.
    static QStringList texts;
    return texts;
}

AlignCode ReadXAlign(const std::string& text)
{
    const QString word = FromCp1252(text).toUpper();
    // Case is ignored. Anything other than CENTER or RIGHT, including a missing attribute read as
    // "", gives LEFT.
    return word == "CENTER" ? ALIGN_CENTER : word == "RIGHT" ? ALIGN_RIGHT : ALIGN_LEFT;
}

AlignCode ReadYAlign(const std::string& text)
{
    const QString word = FromCp1252(text).toUpper();
    // Here the fallback is BOTTOM, matching the default of FobaYAlign.
    return word == "CENTER" ? ALIGN_CENTER : word == "TOP" ? ALIGN_TOP : ALIGN_BOTTOM;
}

const char* XAlignWord(AlignCode code)
{
    // Writes the words that ReadXAlign reads back, so a Save followed by a Load keeps the
    // alignment.
    return code == ALIGN_RIGHT ? "RIGHT" : code == ALIGN_CENTER ? "CENTER" : "LEFT";
}

const char* YAlignWord(AlignCode code)
{
    return code == ALIGN_TOP ? "TOP" : code == ALIGN_CENTER ? "CENTER" : "BOTTOM";
}

} // namespace

CProgramConfig::CProgramConfig()
{
    SetDefaults();
}

CProgramConfig::~CProgramConfig() = default;

QString CProgramConfig::DefaultPath()
{
    return GetExecutableFolder() + QStringLiteral("Ostrel32.cfg");
}

void CProgramConfig::SetDefaults()
{
    Language = CWinAppBase::LocaleLanguageCode();
    DbConnection = NoConnectionText();
    // Each default offset is minus half of its size: -8750 = -17500 / 2.
    FobaXOffset = -8750;
    FobaYOffset = -8750;
    FobaXSize = 17500;
    FobaYSize = 17500;
    FobaXAlign = ALIGN_LEFT;
    FobaYAlign = ALIGN_BOTTOM;
    GdiXOffset = 0;
    GdiYOffset = 0;
}

bool CProgramConfig::Load(const QString& path)
{
    // Defaults come first, so a failed load or a missing element leaves default values rather than
    // those of an earlier load.
    SetDefaults();
    TiXmlDocument document;
    const TiXmlElement* root = LoadXmlRoot(path.isEmpty() ? DefaultPath() : path, kSettingsRoot, &document);
    if (!root)
        return false;
    // Only a present element overwrites its fields, and then every field is set. A "fobarenderer"
    // element without xsize sets FobaXSize to 0, not 17500.
    if (const TiXmlElement* osr = root->FirstChildElement("osr")) {
        Language = FromCp1252(XmlText(osr, "language"));
        // A present "osr" element without dbconnection gives "", which IsNoConnection treats as no
        // connection.
        DbConnection = FromCp1252(XmlText(osr, "dbconnection"));
    }
    if (const TiXmlElement* foba = root->FirstChildElement("fobarenderer")) {
        FobaXOffset = XmlInt(foba, "xoffset");
        FobaYOffset = XmlInt(foba, "yoffset");
        FobaXSize = XmlInt(foba, "xsize");
        FobaYSize = XmlInt(foba, "ysize");
        FobaXAlign = ReadXAlign(XmlText(foba, "xalign"));
        FobaYAlign = ReadYAlign(XmlText(foba, "yalign"));
    }
    if (const TiXmlElement* gdi = root->FirstChildElement("gdirenderer")) {
        GdiXOffset = XmlInt(gdi, "xoffset");
        GdiYOffset = XmlInt(gdi, "yoffset");
    }
    return true;
}

bool CProgramConfig::Save(const QString& path) const
{
    TiXmlDocument document;
    // Save always writes all three elements, whether or not they were in the loaded file.
    TiXmlElement* root = AddXmlElement(&document, kSettingsRoot);
    TiXmlElement* osr = AddXmlElement(root, "osr");
    SetXmlText(osr, "language", ToCp1252(Language));
    SetXmlText(osr, "dbconnection", ToCp1252(DbConnection));
    TiXmlElement* foba = AddXmlElement(root, "fobarenderer");
    SetXmlInt(foba, "xoffset", FobaXOffset);
    SetXmlInt(foba, "yoffset", FobaYOffset);
    SetXmlText(foba, "xalign", XAlignWord(FobaXAlign));
    SetXmlText(foba, "yalign", YAlignWord(FobaYAlign));
    SetXmlInt(foba, "xsize", FobaXSize);
    SetXmlInt(foba, "ysize", FobaYSize);
    TiXmlElement* gdi = AddXmlElement(root, "gdirenderer");
    SetXmlInt(gdi, "xoffset", GdiXOffset);
    SetXmlInt(gdi, "yoffset", GdiYOffset);
    return SaveXmlFile(path.isEmpty() ? DefaultPath() : path, document);
}

bool CProgramConfig::IsPlainConnectionName(const QString& name)
{
    // Rejects anything that could leave the program folder or name a hidden file.
    if (name.isEmpty() || name.startsWith('.') || name.contains('/') || name.contains('\\') ||
        name.contains(QStringLiteral("..")))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() <= 0x9F))
            return false;
    return true;
}

void CProgramConfig::AddNoConnectionText(const QString& text)
{
    // Empty texts and duplicates are ignored, so a repeated start-up registration does not grow
    // the list.
    if (!text.isEmpty() && !OtherNoConnectionTexts().contains(text))
        OtherNoConnectionTexts().append(text);
}

bool CProgramConfig::IsNoConnection(const QString& name)
{
    // The name is compared with the built-in table's text, the loaded module's text and each
    // registered text. A marker saved while another language was running therefore still means no
    // connection.
    return name.isEmpty() || name == BuiltinStringTable().Get(IDS_NO_DB_CONNECTION) || name == NoConnectionText() ||
           OtherNoConnectionTexts().contains(name);
}

QString CProgramConfig::GetDbConnectionFile() const
{
    return ConnectionFileOf(DbConnection);
}

QString CProgramConfig::ConnectionFileOf(const QString& name)
{
    if (IsNoConnection(name))
        return QString();
    if (!IsPlainConnectionName(name)) {
        // Control characters would break the log line.
        QString shown = name;
        // Only C0 characters and DEL are replaced; C1 characters are logged as they are.
        for (QChar& c : shown)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                c = '?';
        OSR_ERROR("CProgramConfig::GetDbConnectionFile no plain name '%s'", ToCp1252(shown).c_str());
        return QString();
    }
    // For example, "Prod" gives the program folder plus "Prod.udl", joined the same way as
    // DefaultPath.
    return GetExecutableFolder() + name + QStringLiteral(".udl");
}
