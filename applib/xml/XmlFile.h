#pragma once
// What the XML files of the order document, the user units, the configuration and the
// external-programs list share: single-byte Windows-1252 text without a declaration,
// numbers with "." whatever the locale, a Version attribute compared as text, and files
// written whole through a temporary file.

#include <QString>
#include <functional>
#include <string>
#include <string_view>

#include "XmlParse.h"

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

// The Version the files carry; a file with a missing, empty or greater one (as text) is refused.
inline constexpr const char* kXmlFileVersion = "0.1";
bool IsReadableFileVersion(const char* version);

// Parses a whole file. False when it cannot be read or is no well-formed XML.
bool LoadXmlFile(const QString& path, TiXmlDocument* document);
// Parses a whole file and gives its root element of that name; null when the file cannot be
// read or parsed or has another root.
const TiXmlElement* LoadXmlRoot(const QString& path, const char* rootName, TiXmlDocument* document);
// The same as LoadXmlFile; a file that cannot be read or parsed also shows the format error box.
bool LoadXmlFileOrShowError(const QString& path, TiXmlDocument* document);
// For the list files a load replaces: a file that cannot be read or parsed shows the format
// error box and leaves the list as it was (null, clear not called); otherwise clear empties the
// list and the root of that name comes back when its Version is one this build reads.
const TiXmlElement* LoadListFileRoot(const QString& path, const char* rootName, TiXmlDocument* document,
                                     const std::function<void()>& clear);
// Writes the tree to a temporary file beside the path and renames it over the old file.
bool SaveXmlFile(const QString& path, const TiXmlDocument& document);

// The root element of that name when its Version is one this build reads; else null.
const TiXmlElement* VersionedRoot(const TiXmlDocument& document, const char* rootName);
// Adds the root element of that name with the Version this build writes.
TiXmlElement* AddVersionedRoot(TiXmlDocument* document, const char* rootName);
// Appends a new, empty child element.
TiXmlElement* AddXmlElement(TiXmlNode* parent, const char* name);

// A missing attribute reads as an empty text, 0 or 0.0 (atoi/atof in the C locale).
std::string XmlText(const TiXmlElement* element, const char* name);
int XmlInt(const TiXmlElement* element, const char* name);
double XmlDouble(const TiXmlElement* element, const char* name);
// The attribute's Windows-1252 bytes as Unicode; a missing attribute or element reads as empty.
QString XmlAttributeText(const TiXmlElement* element, const char* name);

void SetXmlText(TiXmlElement* element, const char* name, std::string_view bytes);
// Upstream TinyXML writes a text "&#x..." unescaped, so it would read back as the character
// it names; there this turns the "&" into a reference of its own. For every text given to
// TinyXML.
std::string ProtectHexReferences(std::string_view bytes);
void SetXmlInt(TiXmlElement* element, const char* name, long long value);
void SetXmlDouble(TiXmlElement* element, const char* name, double value);

// "%f" where that text reads back as the same number; any other number is written in the
// shortest form that reads back exactly. Every number a file of the suite holds goes this way.
std::string FormatXmlDouble(double value);

// The load error box of the user-unit, external-programs and order files (texts 176 and 138).
void ShowInvalidFileFormatBox();
