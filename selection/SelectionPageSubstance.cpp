#include "SelectionPageSubstance.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "FixedText.h"
#include "MediumCheck.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "ResourceStrings.h"
#include "SelectionStringIds.h"
#include "SubstanceDb.h"
#include "SubstanceDlg.h"

CPageSubstance::CPageSubstance(QWidget* parent) : CDialogPage(IDD, parent)
{
    CSubstanceControls::Layout layout{
        CSubstanceControls::ControlIds::Of<CPageSubstance>(),
        {IDS_MEDIUM_GROUP, IDS_AGGREGATE, IDS_NAME, IDS_FORMULA, IDS_TEMPERATURE, IDS_PRESSURE, IDS_DENSITY,
         IDS_VISCOSITY, IDS_COMPRESSIBILITY, IDS_FLOW_GROUP, IDS_FLOW_TYPE, IDS_MAX_FLOW, IDS_VOLUME_REFERENCE,
         IDS_NORM_GROUP, IDS_COLUMN_DIMENSION, IDS_COLUMN_REFERENCE},
    };
    layout.volumeReferenceFirst = true;
    layout.normHeading = true;
    m_controls = new CSubstanceControls(this, *this, layout);
    // Gauge pressure, volume flow, normal volume and a liquid, applied as a choice would be.
    OnAggregateSelected();
    // Every choice of the state clears the values, also the same state again.
    connect(AggregateCombo, &QComboBox::activated, this, &CPageSubstance::OnAggregateSelected);
    connect(m_controls, &CSubstanceControls::SelectSubstanceClicked, this, &CPageSubstance::SelectSubstance);
}

CPageSubstance::~CPageSubstance() = default;

QWidget* CPageSubstance::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

void CPageSubstance::OnAggregateSelected()
{
    ClearValues();
    OnAggregateChanged(true);
}

LRESULT CPageSubstance::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAGE_GETDATA)
        return Leave(wParam);
    return CDialogPage::WindowProc(message, wParam, lParam);
}

LRESULT CPageSubstance::setData()
{
    FollowInstalledUnits();
    ClearValues();
    EnableControls(true);
    for (QWidget* control : {static_cast<QWidget*>(MaxFlowEdit), static_cast<QWidget*>(m_controls->FlowNormGroup()),
                             static_cast<QWidget*>(FlowNormText), static_cast<QWidget*>(m_controls->FlowNormUnit())})
        control->setVisible(true);
    if (const CalculationRecord* calculation = g_orderDocument.GetCurrentCalculation()) {
        Medium = calculation->Media[0];
        Flow = calculation->Flows[0];
        m_valuesRevision = GetFixedText(calculation->SubstDbVersion);
    }
    WriteControls();
    ReadControls();
    ComputeNormValues();
    return 0;
}

LRESULT CPageSubstance::Leave(WPARAM wParam)
{
    ReadControls();
    ComputeNormValues();
    CalculationRecord* calculation = g_orderDocument.GetCurrentCalculation();
    if (!calculation)
        return 0;
    CMediumCheck::Store(*calculation, Medium, Flow);
    // The revision goes with the values: the one the substance dialog took them from, else the
    // one whose units the page converted them with.
    if (m_valuesRevision.isEmpty() && g_substanceDb.IsOpen())
        m_valuesRevision = g_substanceDb.GetRevision();
    SetFixedText(calculation->SubstDbVersion, m_valuesRevision);
    if (wParam == kLeaveWithoutChecks)
        return 0;
    if (!CMediumCheck::IsComplete(Medium, Flow)) {
        GetNotifier().MessageBox(LoadResString(IDS_MEDIUM_INCOMPLETE), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONERROR);
        return 1;
    }
    // A value no medium can have (a factor of 0, below 0 K) or an endless standardised value is
    // named before any row is calculated with it.
    if (!m_controls->CheckValues())
        return 1;
    const QString problems = CMediumCheck::RangeProblems(Medium, DisplayLanguage());
    if (problems.isEmpty())
        return 0;
    GetNotifier().MessageBox(problems, MessageCaption(IDS_PRODUCT, IDS_ACHTUNG), MB_OK | MB_ICONEXCLAMATION);
    return 1;
}

void CPageSubstance::SelectSubstance(const QString& searchColumn)
{
    CSubstanceDlg dialog(this);
    if (!m_controls->RunSubstanceDialog(dialog, searchColumn))
        return;
    m_controls->TakeOver(dialog.Selection());
    m_valuesRevision = dialog.ValuesRevision();
}
