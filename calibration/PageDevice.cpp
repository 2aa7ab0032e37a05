#include "PageDevice.h"

#include "PageStandIn.h"
#include "ResourceStrings.h"

CPageDevice::CPageDevice(QWidget* parent) : CDocumentPage(IDD, DataScope::Order, parent)
{
    AddStandInLabel(this, LoadResString(106));
}

void CPageDevice::LoadFromDocument()
{
}

LRESULT CPageDevice::StoreToDocument()
{
    return 0;
}
