/*
 * Reads and writes the program's XML files through TinyXML. ParseXmlBuffer turns line ends into
 * LF, refuses too-deep nesting with its own scan, then parses the bytes without condensing blanks.
 * LoadXmlFile reads the whole file before handing it to ParseXmlBuffer. Writers build elements
 * under a root that carries kXmlFileVersion and save the printed text with WriteFileAtomically.
 * The attribute helpers turn values into text and back, clamping integers and keeping literal
 * "&#x" sequences intact.
 */
#include "XmlFile.h"

#include <climits>
#include <cstring>
#include <tinyxml.h>

#include "AtomicFile.h"
#include "Notifier.h"
#include "NumberText.h"
#include "ResourceStrings.h"
#include "TextCodec.h"
#include "TraceLog.h"

namespace {

constexpr unsigned kIdsError = 138;
constexpr unsigned kIdsInvalidFileFormat = 176;

// TinyXML parses and frees nested elements recursively; deeper files than any of ours
// are refused before they reach it, so that no file can exhaust the stack.
constexpr int kMaxNesting = 256;

bool NestingWithinLimit(const std::string& text)
{
    // Counts open elements, e.g. "<a><b/></a>": 1 at a, 2 at b, back to 1 at "/>", 0 at "</a>".
    int depth = 0;
    std::size_t i = 0;
    auto skipPast = [&](const char* end) {
        const std::size_t found = text.find(end, i);
        // An unterminated comment, CDATA or tag moves the scan to the end; the scan then passes,
        // and TinyXML reports the broken text.
        i = found == std::string::npos ? text.size() : found + std::strlen(end);
    };
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (text.compare(i, 4, "<!--") == 0) {
            i += 4;
            skipPast("-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i += 9;
            skipPast("]]>");
        } else if (text.compare(i, 2, "<!") == 0 || text.compare(i, 2, "<?") == 0) {
            i += 2;
            skipPast(">");
        } else if (text.compare(i, 2, "</") == 0) {
            // TinyXML would read a closing tag outside every element as an unknown node
            // and go on; it closes nothing, so it must not lower the depth either.
            if (depth == 0)
                return false;
            --depth;
            i += 2;
            skipPast(">");
        } else {
            // Any other '<' is taken as a start tag.
            if (++depth > kMaxNesting)
                return false;
            // The rest of the start tag; quoted values may hold ">" and "/>".
            char quote = 0;
            for (++i; i < text.size(); ++i) {
                const char c = text[i];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    // Only a '/' directly before the closing '>' makes the tag self-closing, as in
                    // "<a/>".
                    if (text[i - 1] == '/')
                        --depth;
                    ++i;
                    break;
                }
            }
        }
    }
    return true;
}

// Element text (the order's remarks) keeps its blanks; TinyXML would condense them.
class CKeepWhiteSpace
{
public:
    // The condense setting is global to TinyXML, so it is saved here and restored on destruction,
    // even when parsing ends early.
    CKeepWhiteSpace() : m_previous(TiXmlBase::IsWhiteSpaceCondensed()) { TiXmlBase::SetCondenseWhiteSpace(false); }
    ~CKeepWhiteSpace() { TiXmlBase::SetCondenseWhiteSpace(m_previous); }
    CKeepWhiteSpace(const CKeepWhiteSpace&) = delete;
    CKeepWhiteSpace& operator=(const CKeepWhiteSpace&) = delete;

private:
    bool m_previous;
};

// Line ends as TinyXML's own file loading leaves them: CR LF and a lone CR become LF.
std::string NormaliseLineEnds(const std::string& buffer)
{
    std::string text;
    text.reserve(buffer.size());
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        if (buffer[i] != '\r') {
            text += buffer[i];
            continue;
        }
        // "\r\n" gives one LF because the '\n' is skipped; "\r\r\n" gives two.
        text += '\n';
        if (i + 1 < buffer.size() && buffer[i + 1] == '\n')
            ++i;
    }
    return text;
}

} // namespace

bool IsReadableFileVersion(const char* version)
{
    // Byte-wise comparison: a null or empty version is refused, and so is one that sorts after
    // kXmlFileVersion.
    return version && *version && std::strcmp(version, kXmlFileVersion) <= 0;
}

bool ParseXmlBuffer(const std::string& buffer, TiXmlDocument* document)
{
    // Cleared first, so a refusal by the nesting scan leaves an empty document.
    document->Clear();
    const std::string text = NormaliseLineEnds(buffer);
    if (!NestingWithinLimit(text))
        return false;
    CKeepWhiteSpace keep;
    // The legacy encoding takes the bytes as they stand, keeping Windows-1252 text undecoded.
    document->Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    return !document->Error();
}

bool LoadXmlFile(const QString& path, TiXmlDocument* document)
{
    const std::optional<QByteArray> content = ReadWholeFile(path);
    if (!content) {
        // Cleared so that a read failure leaves the same empty document as a refused parse.
        document->Clear();
        return false;
    }
    return ParseXmlBuffer(std::string(content->constData(), static_cast<std::size_t>(content->size())), document);
}

bool LoadXmlFileOrShowError(const QString& path, TiXmlDocument* document)
{
    if (LoadXmlFile(path, document))
        return true;
    ShowInvalidFileFormatBox();
    return false;
}

const TiXmlElement* VersionedRoot(const TiXmlDocument& document, const char* rootName)
{
    const TiXmlElement* root = document.FirstChildElement(rootName);
    // A root without a readable Version attribute counts as absent.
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
    // The parent owns the element from here on and deletes it with itself.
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
    return value ? value : "";
}

int XmlInt(const TiXmlElement* element, const char* name)
{
    const long long value = LeadingInteger(XmlText(element, name));
    // Out-of-range text is clamped, not wrapped: "3000000000" gives 2147483647.
    return static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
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
        // Probes this TinyXML build once: if "&#x41;" comes out unchanged, the build writes hex
        // references through, and a literal "&#x" would come back as a character when read.
        TIXML_STRING written;
        TiXmlBase::EncodeString(TIXML_STRING("&#x41;"), &written);
        return std::string_view(written.c_str()) == "&#x41;";
    }();
    if (!writesHexReferencesAsTheyStand)
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Only the '&' is replaced, by its own reference: "a&#x41;" is written as "a&#x26;#x41;",
        // which reads back as "a&#x41;".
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
    std::string text = FormatFixed(value, 6);
    // A tiny nonzero value whose fixed text reads back as 0 would turn into 0 on reload. It is
    // written in the round-trip form instead.
    if (value != 0.0 && LeadingDouble(text) == 0.0)
        text = FormatRoundTrip(value);
    return text;
}

void ShowInvalidFileFormatBox()
{
    GetNotifier().MessageBox(LoadResString(kIdsInvalidFileFormat), LoadResString(kIdsError), MB_OK | MB_ICONSTOP);
}
