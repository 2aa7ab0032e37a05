#include "PageScale.h"

#include "OrderDocument.h"
#include "PageStandIn.h"
#include "ResourceStrings.h"

CPageScale::CPageScale(QWidget* parent) : CDialogPage(IDD, parent)
{
    AddStandInLabel(this, LoadResString(110));
}

void CPageScale::ClearScaleSeries()
{
    if (CalculationRecord* calculation = g_orderDocument.GetCurrentCalculation())
        ScaleSeriesEntry::FreeArray(&calculation->Scales);
}

void CPageScale::ResetEditor()
{
}

LRESULT CPageScale::setData()
{
    return 0;
}

LRESULT CPageScale::getData()
{
    return 0;
}
