#include "PageSubstance.h"

#include "PageStandIn.h"
#include "ResourceStrings.h"

CPageSubstance::CPageSubstance(QWidget* parent) : CDocumentPage(IDD, DataScope::Conversion, parent)
{
    m_label = AddStandInLabel(this, LoadResString(104));
}

void CPageSubstance::LoadFromDocument()
{
    m_label->setText(LoadResString(SelectedMedium == 0 ? 104 : 105));
}

LRESULT CPageSubstance::StoreToDocument()
{
    return 0;
}
