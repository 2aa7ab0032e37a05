/*
 * Keeps a layer's scale objects in one owning vector and gives each a unique 16-bit id, with a
 * per-id use count that AddObject, RemoveObject and Clear keep in step with the vector. Load
 * clears the layer, reads its own fields, then builds each "scaleobject" child through a type
 * switch and adds it. Objects do not read an id, so ids are handed out again in file order.
 */
#include "ScaleLayer.h"

#include <algorithm>
#include <cctype>
#include <tinyxml.h>

#include "XmlFile.h"

namespace {

// The cast to unsigned char keeps bytes above 127, such as Windows-1252 letters, out of toupper's
// undefined negative range.
std::string UpperCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Geometry is zero because Load overwrites it. Each string must equal that class's type or its
// Load rejects the element. Unknown types give nullptr, which Load skips.
std::unique_ptr<CScaleObject> NewObjectOfType(const std::string& type)
{
    if (type == "LINE")
        return std::make_unique<CScaleLine>(0, 0, 0, 0, 0, 1);
    if (type == "CIRCLE")
        return std::make_unique<CScaleCircle>(0, 0, 0, 0.0, 360.0, 0, 1);
    if (type == "TEXT")
        return std::make_unique<CScaleText>(0, 0, 0, 0, 0, "", "", "", "", 0);
    return nullptr;
}

} // namespace

int CScaleLayer::AddObject(std::unique_ptr<CScaleObject> object, bool sort)
{
    if (!object || m_objects.size() >= kUnsetObjectId)
        return -1;
    // The counter is 16-bit and wraps, skipping the unset value. For example, with ids 0 and 1
    // taken and the counter at 0, it tries 0 and 1 and takes 2.
    if (object->m_id == kUnsetObjectId || m_idUse.contains(object->m_id)) {
        // A duplicate id would make selection and removal act on the wrong object.
        do
            object->m_id = m_nextObjectId++;
        while (object->m_id == kUnsetObjectId || m_idUse.contains(object->m_id));
    }
    const int id = object->m_id;
    ++m_idUse[object->m_id];
    m_objects.push_back(std::move(object));
    if (sort)
        SortObjectsBySortOrder();
    return id;
}

bool CScaleLayer::RemoveObject(std::uint16_t id)
{
    const auto found =
        std::find_if(m_objects.begin(), m_objects.end(), [&](const auto& object) { return object->m_id == id; });
    if (found == m_objects.end())
        return false;
    // Erasing at zero lets contains() see the id as free. The counter is not rewound, so a freed
    // id below it is handed out again only after the counter wraps.
    if (--m_idUse[id] == 0)
        m_idUse.erase(id);
    m_objects.erase(found);
    return true;
}

void CScaleLayer::Clear()
{
    m_objects.clear();
    m_idUse.clear();
    m_nextObjectId = 0;
}

CScaleObject* CScaleLayer::FindObject(std::uint16_t id) const
{
    for (const auto& object : m_objects)
        if (object->m_id == id)
            return object.get();
    return nullptr;
}

void CScaleLayer::SortObjectsBySortOrder()
{
    // Stable, so objects with equal sort order keep the order they were added in.
    std::stable_sort(m_objects.begin(), m_objects.end(),
                     [](const auto& a, const auto& b) { return a->m_sortOrder < b->m_sortOrder; });
}

bool CScaleLayer::Save(TiXmlElement* element) const
{
    SetXmlText(element, "name", m_name);
    SetXmlInt(element, "sortorder", m_sortOrder);
    SetXmlText(element, "visible", m_visible ? "TRUE" : "FALSE");
    SetXmlText(element, "printable", m_printable ? "TRUE" : "FALSE");
    for (const auto& object : m_objects) {
        auto child = std::make_unique<TiXmlElement>("scaleobject");
        // The child stays owned here until it is linked, so an object that fails to save leaves no
        // empty element behind.
        if (object->Save(child.get()))
            element->LinkEndChild(child.release());
    }
    return true;
}

bool CScaleLayer::Load(const TiXmlElement* element, bool sort)
{
    if (!element)
        return false;
    Clear();
    m_name = XmlText(element, "name");
    m_sortOrder = XmlInt(element, "sortorder");
    // Any letter case of "TRUE" counts as true; every other text gives false.
    m_visible = UpperCase(XmlText(element, "visible")) == "TRUE";
    m_printable = UpperCase(XmlText(element, "printable")) == "TRUE";
    for (const TiXmlElement* child = element->FirstChildElement("scaleobject"); child;
         child = child->NextSiblingElement("scaleobject")) {
        std::unique_ptr<CScaleObject> object = NewObjectOfType(XmlText(child, "type"));
        if (object && object->Load(child))
            AddObject(std::move(object), sort);
    }
    return true;
}
