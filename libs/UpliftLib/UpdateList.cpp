/*
 * Turns the bytes of the update list into UpdateEntry records, and compares version texts.
 * ParseUpdateList parses the XML through ParseXmlBuffer, then walks the "updateentry" children of
 * the root "uplift" in document order. Each record is filled from its element's attributes: the
 * name through UnscrambleText, the flags through ParseUpdateFlags and the packages through
 * NormalisePackages. IsNewerVersion compares numerically through VersionNumbers when both texts
 * are four-part versions.
 */
#include "UpdateList.h"

#include <QStringList>
#include <tinyxml.h>

#include "TextCodec.h"
#include "TextScrambler.h"
#include "UpdateSettings.h"
#include "XmlFile.h"
#include "XmlParse.h"

namespace {

// Exactly four dot-separated parts, each parsed fully as a number: "1.2.3" or "1.2.3.x" gives
// nullopt.
std::optional<std::array<long long, 4>> VersionNumbers(const QString& text)
{
    const QStringList parts = text.split('.');
    if (parts.size() != 4)
        return std::nullopt;
    std::array<long long, 4> numbers{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[static_cast<std::size_t>(i)] = parts[i].toLongLong(&ok);
        // The first-character test rejects a leading sign or blank, so "-1" is no version part.
        if (!ok || parts[i].isEmpty() || !parts[i][0].isDigit())
            return std::nullopt;
    }
    return numbers;
}

} // namespace

int ParseUpdateFlags(const QString& text)
{
    static const struct
    {
        const char* word;
        int flag;
    } kFlags[] = {{"FILE", UPDATE_FLAG_FILE},
                  {"DIR", UPDATE_FLAG_DIR},
                  {"UPDATE_EXISTING", UPDATE_FLAG_UPDATE_EXISTING},
                  {"IGNORE_HASH", UPDATE_FLAG_IGNORE_HASH},
                  {"IGNORE_VERSION", UPDATE_FLAG_IGNORE_VERSION},
                  {"COMPRESSION_ZIP", UPDATE_FLAG_COMPRESSION_ZIP}};
    int flags = 0;
    // Matching is by substring, so the words may be separated by anything, and a word inside a
    // longer text still sets its flag.
    for (const auto& entry : kFlags)
        if (text.contains(QLatin1String(entry.word)))
            flags |= entry.flag;
    return flags;
}

std::optional<std::vector<UpdateEntry>> ParseUpdateList(const QByteArray& content, QString* error, bool* rootMissing)
{
    if (rootMissing)
        *rootMissing = false;
    TiXmlDocument document;
    if (!ParseXmlBuffer(std::string(content.constData(), static_cast<std::size_t>(content.size())), &document)) {
        // The parser's description is converted from CP1252; without one, the message is empty.
        if (error)
            *error = FromCp1252(document.ErrorDesc() ? document.ErrorDesc() : "");
        return std::nullopt;
    }
    // Only the first "uplift" element is read.
    const TiXmlElement* root = document.FirstChildElement("uplift");
    if (!root) {
        if (rootMissing)
            *rootMissing = true;
        return std::nullopt;
    }
    std::vector<UpdateEntry> entries;
    for (const TiXmlElement* element = root->FirstChildElement("updateentry"); element;
         element = element->NextSiblingElement("updateentry")) {
        UpdateEntry entry;
        entry.name = UnscrambleText(XmlAttributeText(element, "name"));
        entry.version = XmlAttributeText(element, "version");
        entry.hash = XmlAttributeText(element, "hash");
        entry.flags = ParseUpdateFlags(XmlAttributeText(element, "flags"));
        bool ok = false;
        // A missing or non-numeric "sizekb" gives 0.
        entry.sizeKb = XmlAttributeText(element, "sizekb").toInt(&ok);
        if (!ok)
            entry.sizeKb = 0;
        entry.packages = NormalisePackages(XmlAttributeText(element, "packages"));
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool IsNewerVersion(const QString& listVersion, const QString& localVersion)
{
    const auto list = VersionNumbers(listVersion);
    const auto local = VersionNumbers(localVersion);
    if (list && local)
        return *list > *local;
    // Byte order puts "1.9" after "1.10", so a text outside the four-number form can compare the
    // other way.
    return listVersion.toLatin1() > localVersion.toLatin1();
}

QString NormalisedEntryName(const QString& name)
{
    return QString(name).replace('\\', '/');
}
