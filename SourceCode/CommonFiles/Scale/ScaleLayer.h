#pragma once
// An ordered, owning list of scale objects with a name, a sort order and two switches.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ScaleObject.h"

class TiXmlElement;

class CScaleLayer
{
public:
    CScaleLayer() = default;
    virtual ~CScaleLayer() = default;
    CScaleLayer(const CScaleLayer&) = delete;
    CScaleLayer& operator=(const CScaleLayer&) = delete;

    // Takes ownership. An unset id, or one another object of the layer has, is replaced by
    // the next free id of the layer. Returns the id; -1 without an object or when the layer
    // already holds as many objects as there are ids.
    int AddObject(std::unique_ptr<CScaleObject> object, bool sort);
    bool RemoveObject(std::uint16_t id);
    void Clear();
    CScaleObject* FindObject(std::uint16_t id) const;
    void SortObjectsBySortOrder();

    bool Save(TiXmlElement* element) const;
    // Objects of an unknown type, or that fail to load, are skipped.
    bool Load(const TiXmlElement* element, bool sort);

    const std::vector<std::unique_ptr<CScaleObject>>& Objects() const { return m_objects; }

    std::uint16_t m_id = 0;
    std::string m_name;
    int m_sortOrder = 0;
    bool m_visible = true;
    bool m_printable = true;

private:
    std::uint16_t m_nextObjectId = 0;
    // How many objects hold each id, so that a free id is found without a walk.
    std::unordered_map<std::uint16_t, int> m_idUse;
    std::vector<std::unique_ptr<CScaleObject>> m_objects;
};
