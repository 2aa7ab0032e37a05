/*
 * Decides whether a page may write its controls back into the order document. setData records a
 * stamp made of a shared generation, the current conversion and the page's DataKey, depending on
 * scope, and getData stores only while that stamp still matches. InvalidateLoadedData advances the
 * generation, so every document- or conversion-scoped page must load again before it stores.
 */
#include "DocumentPage.h"

#include "OrderDocument.h"
#include "TraceLog.h"

namespace {
quint64 g_documentGeneration = 1;
} // namespace

CDocumentPage::CDocumentPage(int templateId, DataScope scope, QWidget* parent)
    : CDialogPage(templateId, parent), m_scope(scope)
{
}

void CDocumentPage::InvalidateLoadedData()
{
    ++g_documentGeneration;
}

CDocumentPage::Stamp CDocumentPage::CurrentStamp() const
{
    Stamp stamp;
    // Settings pages ignore the generation. Only their DataKey can make them stale.
    if (m_scope != DataScope::Settings)
        stamp.generation = g_documentGeneration;
    if (m_scope == DataScope::Conversion)
        stamp.conversion = g_orderDocument.CurrentCalculation;
    stamp.key = DataKey();
    return stamp;
}

bool CDocumentPage::HoldsCurrentData() const
{
    // A page that never loaded holds nothing, whatever its stamp.
    return m_loaded && m_loadedStamp == CurrentStamp();
}

LRESULT CDocumentPage::setData()
{
    // Taken after loading, so a page that chooses the current conversion while it loads
    // stores into the one it shows.
    LoadFromDocument();
    m_loadedStamp = CurrentStamp();
    m_loaded = true;
    return 0;
}

LRESULT CDocumentPage::getData()
{
    // A stale page answers 0 without storing.
    if (!HoldsCurrentData())
        return 0;
    return StoreToDocument();
}

bool CDocumentPage::RequireAccessLevel(int minimumLevel, const char* command)
{
    if (g_orderDocument.AccessLevel >= minimumLevel)
        return true;
    // The refusal is only logged; the caller gets false and must not run the command.
    OSR_WARNING("%s refused: access level %d, needs %d", command, g_orderDocument.AccessLevel, minimumLevel);
    return false;
}
