/*
 * Keeps the global list of external programs as a vector of fixed-width records and reads and
 * writes it as an XML file under the root name kExternalProgramsRoot. Add checks and appends, and
 * GetAt returns copies by index. Load and Save both fall back to DefaultPath when given an empty
 * path.
 */
#include "ExternalProgramList.h"

#include <tinyxml.h>

#include "FixedText.h"
#include "ProgramFolder.h"
#include "XmlFile.h"

CExternalProgramList g_externalPrograms;

namespace {
constexpr const char* kExternalProgramsRoot = "Ostrel32-ExternalPrograms";
}

CExternalProgramList::~CExternalProgramList() = default;

QString CExternalProgramList::DefaultPath()
{
    return GetExecutableFolder() + QStringLiteral("ExternalPrograms.xml");
}

void CExternalProgramList::RemoveAll()
{
    m_entries.clear();
}

int CExternalProgramList::Add(const ExternalProgram& entry)
{
    if (!entry.Name[0] || !entry.Command[0])
        return -1;
    m_entries.push_back(entry);
    // The new entry is the last one, so its index is the count minus one: with two entries already
    // there, Add returns 2.
    return GetCount() - 1;
}

int CExternalProgramList::Add(const QString& name, const QString& command, const QString& path, int flags)
{
    ExternalProgram entry;
    SetFixedText(entry.Name, name);
    SetFixedText(entry.Command, command);
    SetFixedText(entry.Path, path);
    entry.Flags = flags;
    return Add(entry);
}

ExternalProgram CExternalProgramList::GetAt(int index) const
{
    // An out-of-range index gives a value-initialised record, with empty texts and Flags 0.
    if (index < 0 || index >= GetCount())
        return ExternalProgram{};
    return m_entries[static_cast<std::size_t>(index)];
}

bool CExternalProgramList::Load(const QString& path)
{
    TiXmlDocument document;
    // RemoveAll is handed to LoadListFileRoot as a callback rather than called here, so the
    // current entries are cleared only when that helper invokes it.
    const TiXmlElement* root = LoadListFileRoot(path.isEmpty() ? DefaultPath() : path, kExternalProgramsRoot, &document,
                                                [this] { RemoveAll(); });
    if (!root)
        return false;
    // Only child elements named ExternalProgram are read. Entries are pushed directly, so Add's
    // check for an empty Name or Command does not apply, and CopyFixedText cuts longer texts to
    // the field widths.
    for (const TiXmlElement* element = root->FirstChildElement("ExternalProgram"); element;
         element = element->NextSiblingElement("ExternalProgram")) {
        ExternalProgram entry;
        CopyFixedText(entry.Name, XmlText(element, "Name"));
        CopyFixedText(entry.Command, XmlText(element, "Command"));
        CopyFixedText(entry.Path, XmlText(element, "Path"));
        entry.Flags = XmlInt(element, "Flags");
        m_entries.push_back(entry);
    }
    return true;
}

bool CExternalProgramList::Save(const QString& path) const
{
    TiXmlDocument document;
    TiXmlElement* root = AddVersionedRoot(&document, kExternalProgramsRoot);
    for (const ExternalProgram& entry : m_entries) {
        TiXmlElement* element = AddXmlElement(root, "ExternalProgram");
        SetXmlText(element, "Name", FixedTextBytes(entry.Name));
        SetXmlText(element, "Command", FixedTextBytes(entry.Command));
        SetXmlText(element, "Path", FixedTextBytes(entry.Path));
        SetXmlInt(element, "Flags", entry.Flags);
    }
    // The whole document is built in memory before this single write, whose result is returned.
    return SaveXmlFile(path.isEmpty() ? DefaultPath() : path, document);
}
