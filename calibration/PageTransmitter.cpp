/*
 * Shows the page's name from resource string 113; both page messages answer 0.
 */
#include "PageTransmitter.h"

#include "PageStandIn.h"
#include "ResourceStrings.h"

CPageTransmitter::CPageTransmitter(QWidget* parent) : CDialogPage(IDD, parent)
{
    AddStandInLabel(this, LoadResString(113));
}

LRESULT CPageTransmitter::setData()
{
    return 0;
}

LRESULT CPageTransmitter::getData()
{
    return 0;
}
