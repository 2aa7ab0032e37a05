/*
 * Two settings pages for the scale renderers, one per renderer: the GDI page edits the zero offset
 * on X and Y, and the laser page also edits the maximum size and the alignment per axis. setData
 * reloads the program configuration and fills the widgets from it. getData parses the fields with
 * LeadingDecimal, writes them into the global configuration and saves the renderer settings, so a
 * page is filled before it is shown and read when it is left. The laser alignment combos are
 * written back only when an item is selected.
 */
#include "ScaleRendererConfigDlgs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "CalibrationStringIds.h"
#include "NumericEdit.h"
#include "ProgramConfig.h"
#include "ResourceStrings.h"
#include "ScaleRendererSettings.h"

namespace {

// A group of two rows "X-Achse:" / "Y-Achse:", each a field and its unit when it has one.
QGroupBox* AxisGroup(QWidget* parent, unsigned titleId, QWidget* x, QWidget* y, bool withUnit)
{
    // Column 0 holds the axis label, column 1 the field and column 2 the hundredths unit; the
    // stretch on column 3 keeps the fields at their width on the left.
    auto* group = new QGroupBox(LoadResString(titleId), parent);
    auto* layout = new QGridLayout(group);
    int row = 0;
    for (QWidget* field : {x, y}) {
        layout->addWidget(new QLabel(LoadResString(row == 0 ? IDS_X_AXIS : IDS_Y_AXIS), group), row, 0);
        layout->addWidget(field, row, 1);
        if (withUnit)
            layout->addWidget(new QLabel(LoadResString(IDS_HUNDREDTHS), group), row, 2);
        ++row;
    }
    layout->setColumnStretch(3, 1);
    return group;
}

QLineEdit* Edit(QLineEdit* edit, int id)
{
    // The object name carries the control's numeric id.
    edit->setObjectName(QString::number(id));
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(110);
    return edit;
}

} // namespace

CScaleRendererGdiConfigDlg::CScaleRendererGdiConfigDlg(QWidget* parent) : CDialogPage(IDD, parent)
{
    // Index 0 is the X offset and index 1 the Y offset; getData reads them back in that order.
    m_edits[0] = Edit(new QLineEdit(this), IDC_X_OFFSET);
    m_edits[1] = Edit(new QLineEdit(this), IDC_Y_OFFSET);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AxisGroup(this, IDS_ZERO_OFFSET, m_edits[0], m_edits[1], true));
    layout->addStretch(1);
}

LRESULT CScaleRendererGdiConfigDlg::setData()
{
    g_programConfig.Load();
    m_edits[0]->setText(QString::number(g_programConfig.GdiXOffset));
    m_edits[1]->setText(QString::number(g_programConfig.GdiYOffset));
    return 0;
}

LRESULT CScaleRendererGdiConfigDlg::getData()
{
    g_programConfig.GdiXOffset = LeadingDecimal(m_edits[0]->text());
    g_programConfig.GdiYOffset = LeadingDecimal(m_edits[1]->text());
    SaveRendererSettings();
    return 0;
}

CScaleRendererFobaConfigDlg::CScaleRendererFobaConfigDlg(QWidget* parent) : CDialogPage(IDD, parent)
{
    // m_edits follows this order: X offset, Y offset, X size, Y size; setData and getData index by
    // it.
    const int ids[] = {IDC_X_OFFSET, IDC_Y_OFFSET, IDC_X_SIZE, IDC_Y_SIZE};
    for (int i = 0; i < 4; ++i) {
        auto* edit = new CNumericEdit(this);
        // Digits only as typed; a minus sign shown stays until it is deleted.
        edit->SetAllowedChars(QStringLiteral("0123456789"));
        m_edits[i] = Edit(edit, ids[i]);
    }
    const AlignChoice* choices[] = {kLaserXAlignChoices, kLaserYAlignChoices};
    for (int axis = 0; axis < 2; ++axis) {
        m_align[axis] = new QComboBox(this);
        m_align[axis]->setObjectName(QString::number(axis == 0 ? IDC_X_ALIGN : IDC_Y_ALIGN));
        // Each axis lists three choices, each holding its alignment code as item data, which
        // getData reads back.
        for (int i = 0; i < 3; ++i)
            m_align[axis]->addItem(LoadResString(choices[axis][i].textId), choices[axis][i].code);
        // With no item selected, the page leaves the stored alignment untouched unless the user or
        // setData picks one.
        m_align[axis]->setCurrentIndex(-1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AxisGroup(this, IDS_ZERO_OFFSET, m_edits[0], m_edits[1], true));
    layout->addWidget(AxisGroup(this, IDS_MAX_SIZE, m_edits[2], m_edits[3], true));
    layout->addWidget(AxisGroup(this, IDS_ALIGNMENT, m_align[0], m_align[1], false));
    layout->addStretch(1);
}

LRESULT CScaleRendererFobaConfigDlg::setData()
{
    g_programConfig.Load();
    const int values[] = {g_programConfig.FobaXOffset, g_programConfig.FobaYOffset, g_programConfig.FobaXSize,
                          g_programConfig.FobaYSize};
    for (int i = 0; i < 4; ++i)
        m_edits[i]->setText(QString::number(values[i]));
    m_align[0]->setCurrentIndex(AlignChoiceIndex(kLaserXAlignChoices, g_programConfig.FobaXAlign));
    m_align[1]->setCurrentIndex(AlignChoiceIndex(kLaserYAlignChoices, g_programConfig.FobaYAlign));
    return 0;
}

LRESULT CScaleRendererFobaConfigDlg::getData()
{
    g_programConfig.FobaXOffset = LeadingDecimal(m_edits[0]->text());
    g_programConfig.FobaYOffset = LeadingDecimal(m_edits[1]->text());
    g_programConfig.FobaXSize = LeadingDecimal(m_edits[2]->text());
    g_programConfig.FobaYSize = LeadingDecimal(m_edits[3]->text());
    // A combo with no selection leaves the configured alignment as it was.
    if (m_align[0]->currentIndex() >= 0)
        g_programConfig.FobaXAlign = static_cast<AlignCode>(m_align[0]->currentData().toInt());
    if (m_align[1]->currentIndex() >= 0)
        g_programConfig.FobaYAlign = static_cast<AlignCode>(m_align[1]->currentData().toInt());
    SaveRendererSettings();
    return 0;
}
