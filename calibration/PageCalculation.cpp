#include "PageCalculation.h"

#include "PageStandIn.h"
#include "ResourceStrings.h"

CPageCalculation::CPageCalculation(QWidget* parent) : CDocumentPage(IDD, DataScope::Conversion, parent)
{
    AddStandInLabel(this, LoadResString(103));
}

void CPageCalculation::LoadFromDocument()
{
}

LRESULT CPageCalculation::StoreToDocument()
{
    return 0;
}
