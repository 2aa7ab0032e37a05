/*
 * Fills the page with the scale editor, edge to edge, and hands both clearing calls and both page
 * data messages on to it; the messages always answer 0 to the main window.
 */
#include "PageScale.h"

#include <QVBoxLayout>

#include "PageScaleScale.h"

CPageScale::CPageScale(QWidget* parent) : CDialogPage(IDD, parent)
{
    m_editorPage = new CPageScaleScale(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editorPage);
}

void CPageScale::ClearScaleSeries()
{
    m_editorPage->ClearScaleSeries();
}

void CPageScale::ResetEditor()
{
    m_editorPage->ResetEditor();
}

LRESULT CPageScale::setData()
{
    PostWindowMessage(m_editorPage, WM_PAGE_SETDATA);
    return 0;
}

LRESULT CPageScale::getData()
{
    SendWindowMessage(m_editorPage, WM_PAGE_GETDATA);
    return 0;
}
