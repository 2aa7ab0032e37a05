/*
 * Holds the scale document's state in memory: layers that own their objects, named text variables,
 * two dynamic blocks and the formatting of label numbers. Layer ids come from a counter that only
 * Clear resets. Lookups by layer id, layer name or variable name scan the vectors linearly and
 * return the first match. GetVariableText resolves variable texts, and UpdateVariableTexts copies
 * them into every text object bound to a variable. FormatScaleNumber picks the decimal separator
 * from the language.
 */
#include "Scale.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

#include "NumberFormatting.h"
#include "NumberText.h"
#include "TextCodec.h"

namespace {

// The decimal separator of the interface language, the one the C runtime of the program
// would use.
char InterfaceSeparator()
{
    return DecimalSeparatorOf(DisplayLanguage());
}

// The separator label numbers of a scale language show.
char LanguageSeparator(const std::string& language)
{
    if (language.empty())
        return InterfaceSeparator();
    // Any language other than "german", including unknown names, uses a point.
    return language == "german" ? ',' : '.';
}

// The separator of the user's own locale, for a scale without a language.
char UserLocaleSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    // Only an ASCII separator fits the byte strings built here; any other separator falls back to
    // a point.
    return !point.isEmpty() && point.at(0).unicode() < 0x80 ? static_cast<char>(point.at(0).unicode()) : '.';
}

std::string FormatWithSeparator(double value, int decimals, char separator)
{
    return WithDecimalSeparator(FormatFixed(value, decimals), separator);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Only the interface separator is turned into a point, and the other of '.' and ',' stops the
// copy. Under a comma separator, "1,5" reads as 1.5 and "1.5" reads as 1. Under a point separator,
// "1,5" reads as 1.
double ReadInterfaceNumber(const std::string& text)
{
    const char separator = InterfaceSeparator();
    std::string number;
    number.reserve(text.size());
    for (const char c : text) {
        if (c == separator)
            number += '.';
        else if (c == '.' || c == ',')
            break;
        else
            number += c;
    }
    return LeadingDouble(number);
}

CScale::CScale()
{
    Clear();
}

CScale::~CScale() = default;

// Also resets the layer id counter, so layers created after a Clear start again at id 0. The
// language returns to "german".
void CScale::Clear()
{
    m_layers.clear();
    m_variables.clear();
    m_width = -1;
    m_height = -1;
    m_offsetX = 0;
    m_offsetY = 0;
    m_language = "german";
    m_nextLayerId = 0;
    m_selectedLayerId = -1;
    m_selectedObjectId = -1;
    m_dynamicData1.Clear();
    m_dynamicData2.Clear();
    m_secondBlockPresent = false;
    m_parameterSet.clear();
}

CScaleLayer* CScale::CreateLayer(const std::string& name)
{
    auto layer = std::make_unique<CScaleLayer>();
    // Ids come from a 16-bit counter. The sort order starts equal to the id, so new layers sort in
    // creation order.
    layer->m_id = m_nextLayerId++;
    layer->m_name = name;
    layer->m_visible = true;
    layer->m_sortOrder = layer->m_id;
    m_layers.push_back(std::move(layer));
    return m_layers.back().get();
}

void CScale::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

void CScale::SetOffset(int x, int y)
{
    m_offsetX = x;
    m_offsetY = y;
}

void CScale::SetSelection(int layerId, int objectId)
{
    m_selectedLayerId = layerId;
    m_selectedObjectId = objectId;
}

CScaleObject* CScale::GetSelectedObject() const
{
    return FindObject(m_selectedLayerId, m_selectedObjectId);
}

CScaleObject* CScale::FindObject(int layerId, int objectId) const
{
    for (const auto& layer : m_layers)
        if (layer->m_id == layerId)
            return objectId < 0 || objectId > 0xFFFF ? nullptr
                                                     : layer->FindObject(static_cast<std::uint16_t>(objectId));
    return nullptr;
}

CScaleLayer* CScale::FindLayer(const std::string& name) const
{
    for (const auto& layer : m_layers)
        if (layer->m_name == name)
            return layer.get();
    return nullptr;
}

bool CScale::FindVariable(const std::string& name, ScaleVariable* record) const
{
    // An empty name never matches.
    if (name.empty())
        return false;
    for (const ScaleVariable& variable : m_variables) {
        if (variable.name == name) {
            if (record)
                *record = variable;
            return true;
        }
    }
    return false;
}

void CScale::PutVariable(const std::string& name, ScaleVariable record)
{
    // The name argument replaces whatever name the record carries, so callers can pass a record
    // with an empty name.
    record.name = name;
    for (ScaleVariable& variable : m_variables) {
        // An existing variable is overwritten in place; a new one is appended, so first-insertion
        // order is kept.
        if (variable.name == name) {
            variable = std::move(record);
            return;
        }
    }
    m_variables.push_back(std::move(record));
}

// Unlike PutVariable, this never creates a variable. It changes only the value and keeps the
// friendly name and access level.
bool CScale::SetVariable(const std::string& name, const std::string& value)
{
    if (name.empty())
        return false;
    for (ScaleVariable& variable : m_variables) {
        if (variable.name == name) {
            variable.value = value;
            return true;
        }
    }
    return false;
}

void CScale::UpdateVariableTexts()
{
    for (const auto& layer : m_layers) {
        for (const auto& object : layer->Objects()) {
            // The type string is what justifies the static cast below; only "TEXT" objects are
            // treated as CScaleText.
            if (object->GetType() != "TEXT")
                continue;
            auto* text = static_cast<CScaleText*>(object.get());
            if (!text->m_variable.empty())
                text->m_text = GetVariableText(text->m_variable);
        }
    }
}

std::string CScale::GetVariableText(const std::string& name) const
{
    if (name.empty())
        return "?";
    // The date is taken anew on each call, in the system locale's short format.
    if (name == "DATE")
        return ToCp1252(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    // A flow mark name has the form Q<block>_<digits>, for example "Q2_7" for point 7 of block 2.
    // The last character must be a digit.
    if (name.size() >= 4 && name[0] == 'Q' && name[2] == '_' && IsDigit(name.back())) {
        const char block = name[1];
        const std::string index = name.substr(3);
        // Leading zeros as the C runtime reads them: "Q1_005" is point 5.
        long long i = 0;
        for (const char c : index) {
            if (!IsDigit(c)) {
                i = -1;
                break;
            }
            // Clamping at kScaleReferencePoints stops a long index from overflowing while still
            // leaving it out of range.
            i = std::min<long long>(i * 10 + (c - '0'), kScaleReferencePoints);
        }
        if ((block != '1' && block != '2') || i < 0 || i >= kScaleReferencePoints)
            return "?";
        const ScaleDynamicData& data = DynamicData(block - '0');
        int decimals = 0;
        // All marks of a block share the decimals of the point that needs the most, and unused
        // points (-1.0) count as 0 decimals. For example, under "german", flows 10, 12.5 and 15.25
        // give 2 decimals, so 10 shows as "10,00".
        for (const ScaleReferencePoint& point : data.points) {
            int count = 0;
            FormatScaleNumber(point.flow, m_language, -1, &count);
            decimals = std::max(decimals, count);
        }
        // An empty language falls back to the user's locale here, not to the interface language
        // that LanguageSeparator would use.
        const char separator = m_language.empty() ? UserLocaleSeparator() : LanguageSeparator(m_language);
        return FormatWithSeparator(data.points[i].flow, decimals, separator);
    }
    ScaleVariable variable;
    // Any other name is looked up among the variables; an unknown name yields "?".
    return FindVariable(name, &variable) ? variable.value : "?";
}

// NaN and infinite values skip formatting. With decimals < 0, the value is printed with six
// decimals and trailing zeros are dropped: 2.500000 becomes "2.5", while 3.000000 becomes "3.",
// then "3.0", then "3".
std::string CScale::FormatScaleNumber(double value, const std::string& language, int decimals, int* decimalCount)
{
    const char separator = LanguageSeparator(language);
    std::string text;
    if (std::isnan(value)) {
        text = "NaN";
    } else if (value < -std::numeric_limits<double>::max()) {
        text = "-INF";
    } else if (value > std::numeric_limits<double>::max()) {
        text = "INF";
    } else if (decimals >= 0) {
        // A fixed decimal count uses the interface separator, not the language's.
        text = FormatWithSeparator(value, decimals, InterfaceSeparator());
    } else {
        text = FormatWithSeparator(value, 6, separator);
        // Stripping stops at the separator, so the integer zeros of a value such as 10 are never
        // removed.
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && !IsDigit(text.back()))
            text += '0';
        if (text.size() >= 3 && text.back() == '0' && text[text.size() - 2] == separator)
            text.resize(text.size() - 2);
    }
    // Decimals are counted after the separator this text was built with; a text without a
    // separator counts 0.
    if (decimalCount) {
        const std::size_t at = text.find(decimals >= 0 ? InterfaceSeparator() : separator);
        *decimalCount = at == std::string::npos ? 0 : static_cast<int>(text.size() - at - 1);
    }
    return text;
}
