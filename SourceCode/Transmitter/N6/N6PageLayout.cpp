/*
 * Builds the widgets that the HART pages share. Texts come from the plug-in's string table through
 * theN6App, and Named gives each widget its control id. SetUpHartControls should run after the
 * page has made its HART controls: it hands all of them one tooltip window and sets the page's
 * access level and error formats.
 */
#include "N6PageLayout.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include "HartCodeTable.h"
#include "HartControl.h"
#include "HtmlToolTipWnd.h"
#include "N6App.h"
#include "N6Page.h"
#include "N6Transmitter.h"

namespace n6 {

namespace {
// String ids of the read and write error format texts.
constexpr unsigned IDS_READ_ERROR = 1028;
constexpr unsigned IDS_WRITE_ERROR = 1030;
} // namespace

QLabel* Label(unsigned stringId, QWidget* parent)
{
    return new QLabel(theN6App.LoadString(stringId), parent);
}

QWidget* Heading(int labelId, unsigned stringId, int lineId, QWidget* parent)
{
    auto* heading = new QWidget(parent);
    auto* layout = new QHBoxLayout(heading);
    layout->setContentsMargins(0, 0, 0, 0);
    // The line gets stretch factor 1, so it takes whatever width the label leaves in the row.
    auto* line = Named(new QFrame(heading), lineId);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Named(Label(stringId, heading), labelId));
    layout->addWidget(line, 1);
    return heading;
}

void FillCodeTable(const QString& name, std::initializer_list<QComboBox*> comboBoxes)
{
    CHartCodeTable table;
    // A table that cannot be read leaves its boxes empty; the reader logs it.
    table.LoadFromFile(theN6App.GetProgramFolder() + CHartCodeTable::FileName(name), theN6App.GetLanguage(), FALSE);
    for (QComboBox* comboBox : comboBoxes)
        table.FillComboBox(comboBox);
}

void SetUpHartControls(CN6Page& page, CHtmlToolTipWnd& toolTip, std::initializer_list<CHartControl*> controls)
{
    // The single tooltip window is created with the page as parent before any control is given it.
    toolTip.Create(&page);
    for (CHartControl* control : controls)
        control->SetToolTip(&toolTip);
    CN6Transmitter* module = page.Module();
    // A page without a module gets access level 0.
    page.SetAccessLevel(module ? module->AccessLevel() : 0);
    page.readErrorFormat = theN6App.LoadString(IDS_READ_ERROR);
    page.writeErrorFormat = theN6App.LoadString(IDS_WRITE_ERROR);
}

} // namespace n6
