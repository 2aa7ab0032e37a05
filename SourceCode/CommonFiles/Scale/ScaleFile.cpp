// Reading and writing scale definition files.

#include <QFileInfo>
#include <cctype>
#include <tinyxml.h>

#include "AtomicFile.h"
#include "Scale.h"
#include "TextCodec.h"
#include "TraceLog.h"
#include "XmlFile.h"

namespace {

// Upper-cases the child text so keywords compare without regard to case. The cast to unsigned char
// keeps bytes above 127 valid for std::toupper.
std::string UpperKeyword(const TiXmlElement* element, const char* name)
{
    std::string text = XmlText(element, name);
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool XmlFlag(const TiXmlElement* element, const char* name)
{
    // Only the text TRUE, in any case, counts as set. A missing element or any other text gives
    // false.
    return UpperKeyword(element, name) == "TRUE";
}

void ReadLineAlign(const TiXmlElement* element, int* align)
{
    static const struct
    {
        const char* keyword;
        int code;
    } kKeywords[] = {{"TOP", ALIGN_TOP},     {"LEFT", ALIGN_LEFT}, {"BOTTOM", ALIGN_BOTTOM},
                     {"RIGHT", ALIGN_RIGHT}, {"IN", ALIGN_IN},     {"OUT", ALIGN_OUT}};
    // An unknown or missing keyword leaves the alignment the block already has. This differs from
    // textposx and textposy below, which default to centred.
    const std::string keyword = UpperKeyword(element, "linealign");
    for (const auto& entry : kKeywords)
        if (keyword == entry.keyword)
            *align = entry.code;
}

// Only big ticks read cangrow; medium and small ticks keep their current value.
void ReadTickStyle(const TiXmlElement* element, ScaleTickStyle* style, bool withGrowth)
{
    style->length = XmlInt(element, "length");
    style->offset = XmlInt(element, "offset");
    style->width = XmlInt(element, "width");
    if (withGrowth)
        style->cangrow = XmlFlag(element, "cangrow");
}

} // namespace

// Fills one block from its element. It returns false, with the block partly filled, in four cases:
// the base type is neither LINE nor CIRCLE, the matching base element is missing, the rest point
// type is unknown, or one of bigline, mediumline, smallline or qtext is absent. The rp element
// itself is optional; without it the rest point fields keep their values.
bool CScale::ReadDynamicData(const TiXmlElement* element, ScaleDynamicData* data)
{
    ReadLineAlign(element, &data->lineAlign);
    const std::string textPosX = UpperKeyword(element, "textposx");
    // Anything other than LEFT or RIGHT, including a missing element, means centred.
    data->textPosX = textPosX == "LEFT" ? ALIGN_LEFT : textPosX == "RIGHT" ? ALIGN_RIGHT : ALIGN_CENTER;
    const std::string textPosY = UpperKeyword(element, "textposy");
    data->textPosY = textPosY == "TOP" ? ALIGN_TOP : textPosY == "BOTTOM" ? ALIGN_BOTTOM : ALIGN_CENTER;
    const std::string scheme = UpperKeyword(element, "textcorrectionscheme");
    // An unknown scheme falls back to spreading along Y.
    data->textCorrectionScheme = scheme == "JUMP_UP"           ? JUMP_UP
                                 : scheme == "JUMP_DOWN"       ? JUMP_DOWN
                                 : scheme == "SCHEME_SPREAD_X" ? SCHEME_SPREAD_X
                                                               : SCHEME_SPREAD_Y;

    const std::string type = UpperKeyword(element, "type");
    if (type == "LINE") {
        const TiXmlElement* base = element->FirstChildElement("linebase");
        if (!base)
            return false;
        data->baseType = SCALE_BASE_LINE;
        data->xmin = XmlInt(base, "xmin");
        data->ymin = XmlInt(base, "ymin");
        data->xmax = XmlInt(base, "xmax");
        data->ymax = XmlInt(base, "ymax");
        // SKT limits go through ReadInterfaceNumber, so their decimal separator follows the
        // interface language. Coordinates are read as integers.
        data->sktmin = ReadInterfaceNumber(XmlText(base, "sktmin"));
        data->sktmax = ReadInterfaceNumber(XmlText(base, "sktmax"));
    } else if (type == "CIRCLE") {
        const TiXmlElement* base = element->FirstChildElement("circlebase");
        if (!base)
            return false;
        data->baseType = SCALE_BASE_CIRCLE;
        data->cx = XmlInt(base, "x");
        data->cy = XmlInt(base, "y");
        data->radius = XmlInt(base, "radius");
        // Angles are read with XmlDouble, not the interface-aware reader used for SKT values.
        data->alphamin = XmlDouble(base, "alphamin");
        data->alphamax = XmlDouble(base, "alphamax");
        data->sktmin = ReadInterfaceNumber(XmlText(base, "sktmin"));
        data->sktmax = ReadInterfaceNumber(XmlText(base, "sktmax"));
    } else {
        return false;
    }

    if (const TiXmlElement* rp = element->FirstChildElement("rp")) {
        const std::string rpType = UpperKeyword(rp, "type");
        if (rpType == "FIXED")
            data->restPointType = REST_POINT_FIXED;
        else if (rpType == "VARIABLE")
            data->restPointType = REST_POINT_VARIABLE;
        else
            return false;
        // The rest point SKT follows the same interface-language number rules as the base limits.
        data->restPointSkt = ReadInterfaceNumber(XmlText(rp, "skt"));
        data->restPointVisible = XmlFlag(rp, "isvisible");
        data->restPointTick.length = XmlInt(rp, "linelength");
        data->restPointTick.offset = XmlInt(rp, "lineoffset");
        data->restPointTick.width = XmlInt(rp, "linewidth");
        data->restPointTick.cangrow = XmlFlag(rp, "linecangrow");
    }

    const TiXmlElement* big = element->FirstChildElement("bigline");
    if (!big)
        return false;
    ReadTickStyle(big, &data->bigTick, true);
    const TiXmlElement* medium = element->FirstChildElement("mediumline");
    if (!medium)
        return false;
    ReadTickStyle(medium, &data->mediumTick, false);
    const TiXmlElement* small = element->FirstChildElement("smallline");
    if (!small)
        return false;
    ReadTickStyle(small, &data->smallTick, false);

    const TiXmlElement* qtext = element->FirstChildElement("qtext");
    if (!qtext)
        return false;
    data->label.offsetx = XmlInt(qtext, "offsetx");
    data->label.offsety = XmlInt(qtext, "offsety");
    data->label.offsetline = XmlInt(qtext, "offsetline");
    data->label.textsize = XmlInt(qtext, "textsize");
    // Font names are cut to kMaxScaleFontName bytes.
    data->label.fontname = XmlText(qtext, "fontname").substr(0, kMaxScaleFontName);
    data->label.align = AlignFromKeyword(XmlText(qtext, "align"));
    data->label.orientation = XmlInt(qtext, "orientation");
    return true;
}

// Clears the document first, so a failed read leaves a cleared or partly filled scale, never the
// previous content.
bool CScale::ReadXml(const TiXmlElement* element)
{
    Clear();
    if (!element)
        return false;
    m_width = XmlInt(element, "width");
    m_height = XmlInt(element, "height");
    m_offsetX = XmlInt(element, "offsetx");
    m_offsetY = XmlInt(element, "offsety");
    // The language comes from the file and replaces the "german" default set by Clear.
    m_language = XmlText(element, "language");

    for (const TiXmlElement* child = element->FirstChildElement("layer"); child;
         child = child->NextSiblingElement("layer")) {
        auto layer = std::make_unique<CScaleLayer>();
        layer->Load(child, false);
        // Layer ids and sort orders follow the order of the layer elements in the file.
        layer->m_id = m_nextLayerId++;
        layer->m_sortOrder = layer->m_id;
        for (const auto& object : layer->Objects()) {
            if (object->GetType() != "TEXT")
                continue;
            const auto* text = static_cast<const CScaleText*>(object.get());
            // Each bound text registers its variable with an empty value, its friendly name and
            // its access level. A later text with the same variable replaces the earlier record
            // through PutVariable.
            if (!text->m_variable.empty())
                PutVariable(text->m_variable, ScaleVariable{"", "", text->m_friendlyName, text->m_accessLevel});
        }
        layer->SortObjectsBySortOrder();
        m_layers.push_back(std::move(layer));
    }

    if (const TiXmlElement* dynamic = element->FirstChildElement("dynamicdata")) {
        // Blocks are found by the element names scaledata1 and scaledata2. A missing block is
        // skipped and keeps the defaults from Clear.
        for (int block = 1; block <= 2; ++block) {
            const std::string name = "scaledata" + std::to_string(block);
            const TiXmlElement* data = dynamic->FirstChildElement(name.c_str());
            if (!data)
                continue;
            // The flag is set before parsing, so it stays true even when block 2 then fails to
            // read.
            if (block == 2)
                m_secondBlockPresent = true;
            // An incomplete block ends the read at once; later blocks and the parameter set are
            // not read.
            if (!ReadDynamicData(data, &DynamicData(block))) {
                OSR_ERROR("ReadXml: block %d of the dynamic data is incomplete", block);
                return false;
            }
        }
    }

    // The parameter set is optional and stays empty without a fobaextras element.
    if (const TiXmlElement* extras = element->FirstChildElement("fobaextras"))
        m_parameterSet = XmlText(extras, "parameterset");
    return true;
}

// Writes the size, the offset, the language and each layer in order, and always returns true.
bool CScale::WriteXml(TiXmlElement* element) const
{
    SetXmlInt(element, "width", m_width);
    SetXmlInt(element, "height", m_height);
    SetXmlInt(element, "offsetx", m_offsetX);
    SetXmlInt(element, "offsety", m_offsetY);
    SetXmlText(element, "language", m_language);
    for (const auto& layer : m_layers)
        layer->Save(AddXmlElement(element, "layer"));
    return true;
}

bool CScale::LoadFile(const QString& path)
{
    // The XML reader refuses files of an unreasonable size.
    TiXmlDocument document;
    if (!LoadXmlFile(path, &document))
        return false;
    const TiXmlElement* root = document.RootElement();
    // Only a root element named scale is accepted. Any other XML is rejected before ReadXml clears
    // the document.
    if (!root || std::string(root->Value()) != "scale")
        return false;
    return ReadXml(root);
}

bool CScale::SaveFile(const QString& path) const
{
    TiXmlDocument document;
    // The whole document is built in memory first; SaveXmlFile alone decides success.
    WriteXml(AddXmlElement(&document, "scale"));
    return SaveXmlFile(path, document);
}
