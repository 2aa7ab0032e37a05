/*
 * Shows a CDeviceCascade as the device page: a picture list of device types, one combo box per
 * feature level and the expert fields, all built in the constructor and tagged with their control
 * ids as object names. Each user action first reads the expert controls into the cascade, then
 * hands the choice to it, then redraws the page from the cascade's state with ShowState. The
 * signal blockers in ShowState keep that redraw from counting as a new choice. OnInitPage fills
 * the type pictures, while LoadFromDocument and StoreToDocument move the cascade's state from and
 * to the order.
 */
#include "PageDevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "CalibrationStringIds.h"
#include "DeviceDatabase.h"
#include "FillStatic.h"
#include "NumberFields.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "ResourceStrings.h"

namespace {

// Control id of each feature level, in the cascade's level order; the constructor names the combo
// boxes with them so Control can find them.
constexpr int kFeatureIds[CDeviceCascade::LevelCount] = {
    CPageDevice::IDC_CONE_SIZE,      CPageDevice::IDC_CONE,      CPageDevice::IDC_FLOAT,
    CPageDevice::IDC_FLOAT_MATERIAL, CPageDevice::IDC_INDICATOR, CPageDevice::IDC_TRANSMITTER,
};

} // namespace

CPageDevice::CPageDevice(QWidget* parent)
    : CDocumentPage(IDD, DataScope::Order, parent), m_cascade(g_orderDocument, g_osrDb)
{
    m_types = new QListWidget(this);
    m_types->setViewMode(QListView::IconMode);
    m_types->setIconSize(QSize(CDeviceCascade::kPictureWidth, CDeviceCascade::kPictureHeight));
    // Each cell leaves room for the picture plus two lines of wrapped description in the list's
    // own font.
    m_types->setGridSize(QSize(143, 252 + m_types->fontMetrics().lineSpacing() * 2));
    m_types->setResizeMode(QListView::Adjust);
    m_types->setMovement(QListView::Static);
    m_types->setWordWrap(true);
    m_types->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* features = new QFormLayout;
    for (int level = 0; level < CDeviceCascade::LevelCount; ++level) {
        m_lists[level] = new QComboBox(this);
        m_lists[level]->setMinimumWidth(260);
        // Wide enough for the longest entry: names of transmitters and floats are long.
        m_lists[level]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The label string ids follow IDS_CONE_SIZE in level order, so level 2 is labelled with
        // IDS_CONE_SIZE + 2.
        features->addRow(LoadResString(IDS_CONE_SIZE + level), m_lists[level]);
        // activated is emitted only for a choice made by the user, not when ShowState sets the
        // index.
        connect(m_lists[level], &QComboBox::activated, this,
                [this, level](int index) { OnFeatureSelected(level, index); });
    }

    m_expertGroup = new QGroupBox(LoadResString(IDS_EXPERT_GROUP), this);
    // The expert controls stand on a face-coloured area, whatever a skin paints behind.
    auto* expertFace = new CFillStatic(m_expertGroup);
    auto* expertFrame = new QVBoxLayout(m_expertGroup);
    expertFrame->addWidget(expertFace);
    m_useStandardData = new QCheckBox(LoadResString(IDS_USE_STANDARD_DATA), expertFace);
    m_alphaRuTable = new QComboBox(expertFace);
    m_floatDiameter = new QLineEdit(expertFace);
    m_floatMass = new QLineEdit(expertFace);
    m_floatDensity = new QLineEdit(expertFace);
    auto* expert = new QFormLayout(expertFace);
    expert->addRow(m_useStandardData);
    expert->addRow(LoadResString(IDS_ALPHA_RU_TABLE), m_alphaRuTable);
    expert->addRow(LoadResString(IDS_FLOAT_DIAMETER), m_floatDiameter);
    expert->addRow(LoadResString(IDS_FLOAT_MASS), m_floatMass);
    expert->addRow(LoadResString(IDS_FLOAT_DENSITY), m_floatDensity);
    connect(m_useStandardData, &QCheckBox::clicked, this, &CPageDevice::OnUseStandardData);

    auto* right = new QVBoxLayout;
    right->addLayout(features);
    right->addSpacing(8);
    right->addWidget(m_expertGroup);
    right->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(LoadResString(IDS_DEVICE_TYPE), this));
    left->addWidget(m_types, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    const std::pair<int, QWidget*> ids[] = {
        {IDC_TYPES, m_types},
        {IDC_EXPERT_GROUP, m_expertGroup},
        {IDC_USE_STANDARD_DATA, m_useStandardData},
        {IDC_ALPHA_RU_TABLE, m_alphaRuTable},
        {IDC_FLOAT_DIAMETER, m_floatDiameter},
        {IDC_FLOAT_MASS, m_floatMass},
        {IDC_FLOAT_DENSITY, m_floatDensity},
    };
    // The id as object name is the only link from a dialog id to its widget.
    for (const auto& [id, widget] : ids)
        widget->setObjectName(QString::number(id));
    for (int level = 0; level < CDeviceCascade::LevelCount; ++level)
        m_lists[level]->setObjectName(QString::number(kFeatureIds[level]));
    // One click activates a type, as a double click does.
    connect(m_types, &QListWidget::itemClicked, this, &CPageDevice::OnDeviceTypeActivated);
    connect(m_types, &QListWidget::itemActivated, this, &CPageDevice::OnDeviceTypeActivated);
    connect(m_types, &QListWidget::itemSelectionChanged, this, &CPageDevice::OnDeviceTypeMoved);
}

QWidget* CPageDevice::Control(int id) const
{
    // findChild searches children at any depth, so the expert fields inside the face widget are
    // found too; an unknown id gives null.
    return findChild<QWidget*>(QString::number(id));
}

void CPageDevice::OnInitPage()
{
    m_cascade.Initialise();
    m_types->clear();
    for (const DeviceListItem& type : m_cascade.Types) {
        auto* item = new QListWidgetItem(type.Description, m_types);
        if (!type.Picture.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(type.Picture)));
        // The type's database id travels with the item, but choosing a type goes by row.
        item->setData(Qt::UserRole, type.Id);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    // Only an access level above zero shows the expert controls.
    ShowExpertControls(g_orderDocument.AccessLevel > 0);
    ShowState();
}

void CPageDevice::ShowExpertControls(bool show)
{
    m_expertGroup->setVisible(show);
}

void CPageDevice::OnDeviceTypeActivated(QListWidgetItem* item)
{
    const int row = m_types->row(item);
    // The click or Enter that ends a highlight move arrives here with the row just chosen; it is
    // swallowed once, so the features the move set are not reset again.
    if (row == m_typeJustChosen) {
        m_typeJustChosen = -1;
        return;
    }
    // Expert values typed but not yet read would otherwise be lost when the cascade recomputes.
    ReadControls();
    m_cascade.ActivateType(row);
    ShowState();
}

void CPageDevice::OnDeviceTypeMoved()
{
    // Only a highlight that selects: the mark Qt sets on the first type when the list gets the
    // focus selects nothing.
    const QList<QListWidgetItem*> selected = m_types->selectedItems();
    const int row = selected.size() == 1 ? m_types->row(selected.front()) : -1;
    // Nothing to do when the highlight sits on the type the cascade already holds.
    if (row < 0 || row == m_cascade.TypeMark)
        return;
    ReadControls();
    m_cascade.ActivateType(row);
    // Remembered so that the click ending this move does not choose the type a second time.
    m_typeJustChosen = row;
    ShowState();
}

void CPageDevice::OnFeatureSelected(int level, int index)
{
    // Any other choice ends the one-time swallowing of a type click.
    m_typeJustChosen = -1;
    ReadControls();
    m_cascade.Choose(level, index);
    ShowState();
}

void CPageDevice::OnUseStandardData()
{
    m_typeJustChosen = -1;
    ReadControls();
    m_cascade.OnUseStandardData();
    ShowState();
}

void CPageDevice::ReadControls()
{
    m_cascade.UseStandardData = m_useStandardData->isChecked() ? 1 : 0;
    m_cascade.AlphaRuSelection = m_alphaRuTable->currentIndex();
    ReadNumberFields({{m_floatDiameter, &m_cascade.FloatDiameter},
                      {m_floatMass, &m_cascade.FloatMass},
                      {m_floatDensity, &m_cascade.FloatDensity}});
}

void CPageDevice::ShowState()
{
    {
        // Showing the order's type chooses nothing.
        const QSignalBlocker blocker(m_types);
        if (m_cascade.TypeMark >= 0)
            m_types->setCurrentRow(m_cascade.TypeMark);
        else
            m_types->clearSelection();
    }
    for (int level = 0; level < CDeviceCascade::LevelCount; ++level) {
        QComboBox* list = m_lists[level];
        const QSignalBlocker blocker(list);
        // Every list is rebuilt from the cascade each time, since one choice can change the
        // entries offered at other levels.
        list->clear();
        for (const DeviceListItem& item : m_cascade.Lists[level])
            list->addItem(item.Description, item.Id);
        list->setCurrentIndex(m_cascade.Selected[level]);
    }
    {
        const QSignalBlocker blocker(m_alphaRuTable);
        // The table names are refilled only when their number changes; otherwise only the
        // selection is set.
        if (m_alphaRuTable->count() != m_cascade.AlphaRuTables.size()) {
            m_alphaRuTable->clear();
            m_alphaRuTable->addItems(m_cascade.AlphaRuTables);
        }
        m_alphaRuTable->setCurrentIndex(m_cascade.AlphaRuSelection);
    }
    m_useStandardData->setChecked(m_cascade.UseStandardData != 0);
    // Shown with fewer digits than a double may have: a field left unedited keeps its number.
    ShowFieldNumber(m_floatDiameter, m_cascade.FloatDiameter, FormatDoubleField(m_cascade.FloatDiameter));
    ShowFieldNumber(m_floatMass, m_cascade.FloatMass, FormatDoubleField(m_cascade.FloatMass));
    ShowFieldNumber(m_floatDensity, m_cascade.FloatDensity, FormatDoubleField(m_cascade.FloatDensity));
    // The alpha-Ru table and float fields follow the cascade's editability; the standard-data box
    // stays enabled so it can switch them.
    const bool editable = m_cascade.ExpertValuesEditable();
    for (QWidget* control : {static_cast<QWidget*>(m_alphaRuTable), static_cast<QWidget*>(m_floatDiameter),
                             static_cast<QWidget*>(m_floatMass), static_cast<QWidget*>(m_floatDensity)})
        control->setEnabled(editable);
}

void CPageDevice::LoadFromDocument()
{
    // A swallow left pending from before the page was left would otherwise eat the first type
    // click after reloading.
    m_typeJustChosen = -1;
    // The lists of the database installed now: an update may have replaced it.
    g_osrDb.FollowInstalledFile();
    m_cascade.SetData();
    ShowState();
}

LRESULT CPageDevice::StoreToDocument()
{
    // Read first, so the order gets what the fields show even when no handler has run since the
    // last edit.
    ReadControls();
    m_cascade.GetData();
    return 0;
}
