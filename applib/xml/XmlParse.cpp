#include "XmlParse.h"

#include <cstring>
#include <tinyxml.h>

namespace {

// TinyXML parses and frees nested elements recursively; deeper files than any of ours
// are refused before they reach it, so that no file can exhaust the stack.
constexpr int kMaxNesting = 256;

bool NestingWithinLimit(const std::string& text)
{
    int depth = 0;
    std::size_t i = 0;
    auto skipPast = [&](const char* end) {
        const std::size_t found = text.find(end, i);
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
        text += '\n';
        if (i + 1 < buffer.size() && buffer[i + 1] == '\n')
            ++i;
    }
    return text;
}

} // namespace

bool ParseXmlBuffer(const std::string& buffer, TiXmlDocument* document)
{
    document->Clear();
    const std::string text = NormaliseLineEnds(buffer);
    if (!NestingWithinLimit(text))
        return false;
    CKeepWhiteSpace keep;
    document->Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    return !document->Error();
}
