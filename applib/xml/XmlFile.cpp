/*
 * Reads and writes the suite's XML files through TinyXML. Loading runs from a path through
 * LoadXmlFile, which reads a size-capped regular file, into ParseXmlBuffer. LoadXmlRoot,
 * LoadXmlFileOrShowError and LoadListFileRoot build on that load, and VersionedRoot then checks
 * the Version attribute. Saving builds the tree with AddVersionedRoot, AddXmlElement and the Set
 * helpers, and SaveXmlFile prints it and writes it whole. The readers turn a null element or a
 * missing attribute into empty text or zero.
 */
#include "XmlFile.h"

#include <QFileInfo>
#include <climits>
#include <cstring>
#include <tinyxml.h>

#include "ApplibStringIds.h"
#include "AtomicFile.h"
#include "Notifier.h"
#include "NumberText.h"
#include "ResourceStrings.h"
#include "TextCodec.h"
#include "TraceLog.h"

namespace {

// Far beyond any file of the suite; a larger one is refused before it is read.
constexpr qint64 kMaxXmlFileBytes = 32 * 1024 * 1024;

} // namespace

bool IsReadableFileVersion(const char* version)
{
    // A plain strcmp, so "0.09" is readable, while "0.2" and "0.10" both sort after "0.1" and are
    // refused.
    return version && *version && std::strcmp(version, kXmlFileVersion) <= 0;
}

bool LoadXmlFile(const QString& path, TiXmlDocument* document)
{
    // Regular files only: a FIFO or a device would be read without end.
    const QFileInfo info(path);
    // A path that is not a regular file, or that is over the cap, gives no content without being
    // opened.
    const std::optional<QByteArray> content =
        info.isFile() && info.size() <= kMaxXmlFileBytes ? ReadWholeFile(path, kMaxXmlFileBytes) : std::nullopt;
    if (!content) {
        // Only the oversize case is logged; a missing or unreadable path fails silently.
        if (info.isFile() && info.size() > kMaxXmlFileBytes)
            OSR_ERROR("LoadXmlFile: %s is too large", ToCp1252(path).c_str());
        // Leaves an empty document on failure, just as a failed parse does, since ParseXmlBuffer
        // clears first.
        document->Clear();
        return false;
    }
    return ParseXmlBuffer(std::string(content->constData(), static_cast<std::size_t>(content->size())), document);
}

const TiXmlElement* LoadXmlRoot(const QString& path, const char* rootName, TiXmlDocument* document)
{
    return LoadXmlFile(path, document) ? document->FirstChildElement(rootName) : nullptr;
}

bool LoadXmlFileOrShowError(const QString& path, TiXmlDocument* document)
{
    if (LoadXmlFile(path, document))
        return true;
    ShowInvalidFileFormatBox();
    return false;
}

const TiXmlElement* LoadListFileRoot(const QString& path, const char* rootName, TiXmlDocument* document,
                                     const std::function<void()>& clear)
{
    if (!LoadXmlFileOrShowError(path, document))
        return nullptr;
    // Runs only after a successful parse, so a broken file keeps the caller's list; a wrong root
    // or Version still clears it and returns null.
    clear();
    return VersionedRoot(*document, rootName);
}

const TiXmlElement* VersionedRoot(const TiXmlDocument& document, const char* rootName)
{
    const TiXmlElement* root = document.FirstChildElement(rootName);
    return root && IsReadableFileVersion(root->Attribute("Version")) ? root : nullptr;
}

TiXmlElement* AddVersionedRoot(TiXmlDocument* document, const char* rootName)
{
    TiXmlElement* root = AddXmlElement(document, rootName);
    root->SetAttribute("Version", kXmlFileVersion);
    return root;
}

TiXmlElement* AddXmlElement(TiXmlNode* parent, const char* name)
{
    auto* element = new TiXmlElement(name);
    // LinkEndChild hands ownership of the new element to the parent, so the caller must not delete
    // it.
    parent->LinkEndChild(element);
    return element;
}

bool SaveXmlFile(const QString& path, const TiXmlDocument& document)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    QString error;
    if (!WriteFileAtomically(path, QByteArray(printer.CStr(), static_cast<qsizetype>(printer.Size())), &error)) {
        OSR_ERROR("SaveXmlFile FAILED %s", ToCp1252(error).c_str());
        return false;
    }
    return true;
}

std::string XmlText(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    // A null element and a missing attribute both give "", which XmlInt and XmlDouble then read as
    // 0.
    return value ? value : "";
}

QString XmlAttributeText(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? FromCp1252(value) : QString();
}

int XmlInt(const TiXmlElement* element, const char* name)
{
    return LeadingInt(XmlText(element, name));
}

double XmlDouble(const TiXmlElement* element, const char* name)
{
    return LeadingDouble(XmlText(element, name));
}

std::string ProtectHexReferences(std::string_view bytes)
{
    // Builds of TinyXML that escape every "&" (Debian's) need no help; protecting there
    // would write the reference itself, and each save would add one more.
    static const bool writesHexReferencesAsTheyStand = [] {
        TIXML_STRING written;
        TiXmlBase::EncodeString(TIXML_STRING("&#x41;"), &written);
        // Probed once per process; the result decides every later call.
        return std::string_view(written.c_str()) == "&#x41;";
    }();
    if (!writesHexReferencesAsTheyStand)
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // For example, "a&#x41;" becomes "a&#x26;#x41;", which TinyXML writes as it stands and
        // reads back as "a&#x41;".
        if (bytes.compare(i, 3, "&#x") == 0)
            text += "&#x26;";
        else
            text += bytes[i];
    }
    return text;
}

void SetXmlText(TiXmlElement* element, const char* name, std::string_view bytes)
{
    element->SetAttribute(name, ProtectHexReferences(bytes).c_str());
}

void SetXmlInt(TiXmlElement* element, const char* name, long long value)
{
    element->SetAttribute(name, std::to_string(value).c_str());
}

void SetXmlDouble(TiXmlElement* element, const char* name, double value)
{
    element->SetAttribute(name, FormatXmlDouble(value).c_str());
}

std::string FormatXmlDouble(double value)
{
    // Six decimals where they read back as the same number, so that files of the usual
    // values keep their form; any other number in its shortest exact form.
    std::string text = FormatFixed(value, 6);
    // Written as !(==) so that NaN, never equal to itself, takes the round-trip path. For example,
    // 0.1 keeps "0.100000", but 1e-7 prints "0.000000", reads back as 0 and is rewritten exactly.
    if (!(LeadingDouble(text) == value))
        text = FormatRoundTrip(value);
    return text;
}

void ShowInvalidFileFormatBox()
{
    GetNotifier().MessageBox(LoadResString(IDS_INVALID_FILE_FORMAT), LoadResString(IDS_ERROR), MB_OK | MB_ICONSTOP);
}
