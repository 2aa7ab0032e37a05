/*
 * Reads one device-code table from an XML file into entries of code and text in one language, and
 * fills combo boxes from them.
 */
#include "HartCodeTable.h"

#include <QComboBox>
#include <tinyxml.h>

#include "TextCodec.h"
#include "TraceLog.h"
#include "XmlFile.h"

QString CHartCodeTable::FileName(const QString& name)
{
    return QStringLiteral("N6_") + name + QStringLiteral(".xml");
}

BOOL CHartCodeTable::LoadFromFile(const QString& path, const QString& language, BOOL append)
{
    TiXmlDocument document;
    const bool read = LoadXmlFile(path, &document);
    // The table is emptied before the read result is checked. A failed load without append
    // therefore leaves no entries from the table loaded before.
    if (!append)
        m_entries.clear();
    if (!read) {
        OSR_ERROR("CHartCodeTable: %s is missing or no XML", ToCp1252(path).c_str());
        return FALSE;
    }
    const TiXmlElement* table = document.FirstChildElement("harttable");
    if (!table) {
        OSR_ERROR("CHartCodeTable: %s holds no harttable", ToCp1252(path).c_str());
        return FALSE;
    }
    // The language names the attribute and is lower-cased first, so "DE" reads the "de" texts.
    const std::string attribute = ToCp1252(language.toLower());
    for (const TiXmlElement* entry = table->FirstChildElement("entry"); entry;
         entry = entry->NextSiblingElement("entry"))
        m_entries.push_back({XmlInt(entry, "idx"), XmlAttributeText(entry, attribute.c_str())});
    return TRUE;
}

void CHartCodeTable::FillComboBox(QComboBox* comboBox) const
{
    if (!comboBox)
        return;
    comboBox->clear();
    for (const HartCodeTableEntry& entry : m_entries)
        comboBox->addItem(entry.text, entry.code);
}
