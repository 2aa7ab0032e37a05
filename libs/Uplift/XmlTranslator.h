#pragma once
// The texts of a program kept in one XML document: root "translator", one element per
// language code holding "dialog" (caption, "control" texts), "stringtable" ("string") and
// "menu" elements. One table for a default language and one for the current language; a
// text missing from the current one comes from the default one.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class QWidget;
class TiXmlDocument;

class CXmlTranslator
{
public:
    CXmlTranslator();
    ~CXmlTranslator();
    CXmlTranslator(CXmlTranslator&&) noexcept;

    // The document of the program's resource ":/rcdata/<id>"; false (and no document) when
    // it is missing or no well-formed XML.
    bool LoadFromResource(unsigned resourceId);
    bool LoadFromBuffer(const QByteArray& content);
    bool SetDefaultLanguage(const QString& code);
    bool SetLanguage(const QString& code);

    // "\n" and "\t" in a text become a line break and a tab; "?" when neither table has it.
    QString GetString(unsigned id) const;
    // The window's caption and the texts of its direct child controls (named by their ids).
    void TranslateDialog(unsigned dialogId, QWidget* window) const;

    struct MenuEntry
    {
        QString text;
        std::vector<std::pair<unsigned, MenuEntry>> items;
    };
    struct DialogTexts
    {
        QString caption;
        QHash<unsigned, QString> controls;
    };
    struct LanguageTable
    {
        QHash<unsigned, DialogTexts> dialogs;
        QHash<unsigned, MenuEntry> menus;
        QHash<unsigned, QString> strings;
    };
    const LanguageTable& CurrentTable() const { return m_current; }

private:
    bool Fill(const QString& code, LanguageTable* table) const;

    std::unique_ptr<TiXmlDocument> m_document;
    LanguageTable m_default;
    LanguageTable m_current;
};
