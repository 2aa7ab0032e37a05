/*
 * Turns one XML document of texts into two lookup tables, a default language and a current
 * language, and answers string and dialog-text requests from them. A load, from a resource or from
 * a buffer, parses the whole document and keeps it; any failed load drops the kept document, so
 * later Fill calls find no root and return false. SetDefaultLanguage and SetLanguage each rebuild
 * one table from the kept document, so they must follow a successful load, and either can be
 * called again to switch. Each lookup tries the current table first and falls back to the default
 * table id by id.
 */
#include "XmlTranslator.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QWidget>
#include <tinyxml.h>

#include "TextCodec.h"
#include "XmlFile.h"
#include "XmlParse.h"

namespace {

// A missing or non-numeric id attribute gives 0, because QString::toUInt returns 0 when it cannot
// convert.
unsigned Id(const TiXmlElement* element)
{
    return XmlAttributeText(element, "id").toUInt();
}

// "submenu" children hold further entries in the same way.
CXmlTranslator::MenuEntry ReadMenu(const TiXmlElement* element)
{
    // Every child element becomes an item keyed by its own id, whatever its tag, and the recursion
    // reads that child's children the same way; the depth follows the document.
    CXmlTranslator::MenuEntry entry;
    entry.text = XmlAttributeText(element, "text");
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        entry.items.emplace_back(Id(child), ReadMenu(child));
    return entry;
}

// A stored backslash followed by n becomes a line break and a backslash followed by t a tab; any
// other backslash stays as written.
QString Unescaped(QString text)
{
    return text.replace(QLatin1String("\\n"), QLatin1String("\n")).replace(QLatin1String("\\t"), QLatin1String("\t"));
}

} // namespace

CXmlTranslator::CXmlTranslator() = default;
CXmlTranslator::~CXmlTranslator() = default;
CXmlTranslator::CXmlTranslator(CXmlTranslator&&) noexcept = default;

bool CXmlTranslator::LoadFromResource(unsigned resourceId)
{
    // Resources are looked up by number under the rcdata prefix: id 7 opens ":/rcdata/7".
    QFile resource(QStringLiteral(":/rcdata/%1").arg(resourceId));
    if (!resource.open(QIODevice::ReadOnly)) {
        m_document.reset();
        return false;
    }
    return LoadFromBuffer(resource.readAll());
}

bool CXmlTranslator::LoadFromBuffer(const QByteArray& content)
{
    // The parse goes into a new document that replaces the kept one only on success; a failed
    // parse still drops the old one.
    auto document = std::make_unique<TiXmlDocument>("InternalTranslatorResource.xml");
    if (!ParseXmlBuffer(std::string(content.constData(), static_cast<std::size_t>(content.size())), document.get())) {
        m_document.reset();
        return false;
    }
    m_document = std::move(document);
    return true;
}

// The table is cleared first, so a failed call leaves it empty rather than holding an older
// language.
bool CXmlTranslator::Fill(const QString& code, LanguageTable* table) const
{
    *table = LanguageTable();
    const TiXmlElement* root = m_document ? m_document->FirstChildElement("translator") : nullptr;
    // The language code is used as the element name, converted to Latin-1; an empty code fails
    // below even when an element is found.
    const TiXmlElement* language = root ? root->FirstChildElement(code.toLatin1().constData()) : nullptr;
    if (!language || code.isEmpty())
        return false;
    for (const TiXmlElement* dialog = language->FirstChildElement("dialog"); dialog;
         dialog = dialog->NextSiblingElement("dialog")) {
        DialogTexts texts;
        texts.caption = XmlAttributeText(dialog, "caption");
        for (const TiXmlElement* control = dialog->FirstChildElement("control"); control;
             control = control->NextSiblingElement("control"))
            texts.controls.insert(Id(control), XmlAttributeText(control, "text"));
        // QHash::insert replaces an existing entry, so when ids repeat, the later dialog, control
        // or string wins.
        table->dialogs.insert(Id(dialog), texts);
    }
    // Several stringtable elements under one language are merged into one string map.
    for (const TiXmlElement* strings = language->FirstChildElement("stringtable"); strings;
         strings = strings->NextSiblingElement("stringtable"))
        for (const TiXmlElement* string = strings->FirstChildElement("string"); string;
             string = string->NextSiblingElement("string"))
            table->strings.insert(Id(string), XmlAttributeText(string, "text"));
    for (const TiXmlElement* menu = language->FirstChildElement("menu"); menu; menu = menu->NextSiblingElement("menu"))
        table->menus.insert(Id(menu), ReadMenu(menu));
    return true;
}

bool CXmlTranslator::SetDefaultLanguage(const QString& code)
{
    return Fill(code, &m_default);
}

bool CXmlTranslator::SetLanguage(const QString& code)
{
    return Fill(code, &m_current);
}

QString CXmlTranslator::GetString(unsigned id) const
{
    const auto current = m_current.strings.constFind(id);
    // A current text that is exactly "?" counts as untranslated and falls through to the default
    // table.
    if (current != m_current.strings.cend() && *current != QLatin1String("?"))
        return Unescaped(*current);
    const auto fallback = m_default.strings.constFind(id);
    if (fallback != m_default.strings.cend())
        return Unescaped(*fallback);
    return QStringLiteral("?");
}

void CXmlTranslator::TranslateDialog(unsigned dialogId, QWidget* window) const
{
    auto find = [dialogId](const LanguageTable& table) -> const DialogTexts* {
        const auto found = table.dialogs.constFind(dialogId);
        return found == table.dialogs.cend() ? nullptr : &*found;
    };
    const DialogTexts* current = find(m_current);
    const DialogTexts* fallback = find(m_default);
    // Nothing is changed when neither language has this dialog or there is no window.
    if (!window || (!current && !fallback))
        return;
    // The caption comes from the current table whenever it holds the dialog, otherwise from the
    // default one.
    window->setWindowTitle(current ? current->caption : fallback->caption);
    // Only direct children are visited, so a control placed inside another child widget keeps its
    // text.
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString name = child->objectName();
        if (!name.startsWith(QLatin1String("control")))
            continue;
        // Ids come from object names of the form "control<number>": "control1004" gives 1004,
        // while a non-numeric tail gives 0 and the control is skipped below.
        const unsigned id = name.mid(7).toUInt();
        const QString* text = nullptr;
        // Each control falls back on its own, so a current dialog that lacks one control still
        // gets that control's default text.
        if (current && current->controls.contains(id))
            text = &*current->controls.constFind(id);
        else if (fallback && fallback->controls.contains(id))
            text = &*fallback->controls.constFind(id);
        if (!id || !text)
            continue;
        // Only labels and buttons receive text; other widget kinds are left as they are.
        if (auto* label = qobject_cast<QLabel*>(child))
            label->setText(*text);
        else if (auto* button = qobject_cast<QAbstractButton*>(child))
            button->setText(*text);
    }
}
