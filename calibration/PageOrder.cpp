#include "PageOrder.h"

#include "PageStandIn.h"
#include "ResourceStrings.h"

CPageOrder::CPageOrder(QWidget* parent) : CDocumentPage(IDD, DataScope::Order, parent)
{
    AddStandInLabel(this, LoadResString(102));
}

void CPageOrder::LoadFromDocument()
{
}

LRESULT CPageOrder::StoreToDocument()
{
    return 0;
}
