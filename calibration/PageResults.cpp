#include "PageResults.h"

#include "PageStandIn.h"
#include "ResourceStrings.h"

CPageResults::CPageResults(QWidget* parent) : CDocumentPage(IDD, DataScope::Conversion, parent)
{
    AddStandInLabel(this, LoadResString(107));
}

void CPageResults::LoadFromDocument()
{
}

LRESULT CPageResults::StoreToDocument()
{
    return 0;
}

void CPageResults::ClearPointMessages()
{
}
