#include "PageConfig.h"

#include "PageStandIn.h"
#include "ResourceStrings.h"

CPageConfig::CPageConfig(QWidget* parent) : CDocumentPage(IDD, DataScope::Order, parent)
{
    AddStandInLabel(this, LoadResString(108));
}

void CPageConfig::LoadFromDocument()
{
}

LRESULT CPageConfig::StoreToDocument()
{
    return 0;
}
