/*
 * Builds the wizard's device-family page. It shows a wrapping list of family pictures and names
 * from g_dnmDb, a float-material combo filled from g_osrDb, and buttons to select all families or
 * those with an electrical output. Each item carries only its family key, and every action that
 * needs a record reads that one row again with ReadFamily. Before reading, the page follows newly
 * installed database files and keeps the selection of families whose keys remain. getData writes
 * the chosen masks and names into the shared candidate lists and the material into the order. It
 * returns 1, stopping the step, when families vanished, could not be read or lack the material.
 */
#include "SelectionPageDevice.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "DeviceDatabase.h"
#include "FamilyFilter.h"
#include "FamilyPicture.h"
#include "HtmlTipListCtrl.h"
#include "Notifier.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "ProgramFolder.h"
#include "ResourceStrings.h"
#include "SelectionDatabase.h"
#include "SelectionGlobals.h"
#include "SelectionStringIds.h"
#include "TraceLog.h"
#include "WinAppEx.h"

namespace {

// Each item stores its DeviceFamilies Id under this role, and FamilyIdOf reads it back.
constexpr int kFamilyIdRole = Qt::UserRole;
constexpr int kHasPictureRole = Qt::UserRole + 1;

// The place of a picture that failed, so the name stays below where the picture would be.
QIcon BlankPicture()
{
    // Blank white, at the size of a family picture, so the grid stays aligned.
    QPixmap blank(CFamilyPicture::kWidth, CFamilyPicture::kHeight);
    blank.fill(Qt::white);
    return QIcon(blank);
}

// The record of one family; false when it cannot be read.
bool ReadFamily(int familyId, CDeviceFamiliesAccessor& family)
{
    // Only S_OK counts, so a key the file no longer holds, which gives DB_S_ENDOFROWSET, is a
    // failure.
    return SUCCEEDED(family.OpenFamily(g_dnmDb.GetSession(), familyId)) && family.MoveFirst() == S_OK;
}

int FamilyIdOf(const QListWidgetItem* item)
{
    // An item without the role gives 0.
    return item->data(kFamilyIdRole).toInt();
}

} // namespace

CPageDevice::CPageDevice(CWinAppEx* app, QWidget* parent) : CDialogPage(IDD, parent)
{
    m_families = new CHtmlTipListCtrl(this);
    // Extended selection lets the user pick many families; right clicks are caught by the viewport
    // filter installed below.
    m_families->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_families->setMovement(QListView::Static);
    m_families->setResizeMode(QListView::Adjust);
    m_families->setWrapping(true);
    m_families->setIconSize(QSize(CFamilyPicture::kWidth, CFamilyPicture::kHeight));
    m_families->setGridSize(QSize(143, 252));
    m_families->setWordWrap(true);
    m_families->setMouseTracking(true);
    m_families->viewport()->setCursor(Qt::CrossCursor);
    m_families->viewport()->installEventFilter(this);
    m_materialLabel = new QLabel(LoadResString(IDS_FLOAT_MATERIAL), this);
    m_floatMaterial = new QComboBox(this);
    m_floatMaterial->setMinimumWidth(180);
    m_allDevices = new QPushButton(LoadResString(IDS_ALL_DEVICES), this);
    m_electricalOutput = new QPushButton(LoadResString(IDS_ELECTRICAL_OUTPUT), this);
    // These buttons never become the dialog's default button, so Enter does not press them.
    for (QPushButton* button : {m_allDevices, m_electricalOutput})
        button->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_families, 0, 0, 1, 6);
    layout->addWidget(m_materialLabel, 1, 0);
    layout->addWidget(m_floatMaterial, 1, 1);
    layout->addWidget(m_allDevices, 1, 2);
    layout->addWidget(m_electricalOutput, 1, 3);
    layout->setColumnStretch(5, 1);
    layout->setRowStretch(0, 1);

    const std::pair<int, QWidget*> ids[] = {{IDC_FAMILIES, m_families},
                                            {IDC_FLOAT_MATERIAL, m_floatMaterial},
                                            {IDC_FLOAT_MATERIAL_LABEL, m_materialLabel},
                                            {IDC_ALL_DEVICES, m_allDevices},
                                            {IDC_ELECTRICAL_OUTPUT, m_electricalOutput}};
    // The object names are the numeric ids, so Control(id) can find each widget with findChild.
    for (const auto& [id, widget] : ids)
        widget->setObjectName(QString::number(id));

    connect(m_allDevices, &QPushButton::clicked, this, &CPageDevice::OnAllDevices);
    connect(m_electricalOutput, &QPushButton::clicked, this, &CPageDevice::OnElectricalOutput);
    connect(m_floatMaterial, &QComboBox::activated, this, &CPageDevice::OnFloatMaterialSelected);

    // A wizard made anew lists the families of the file installed now.
    g_dnmDb.FollowInstalledFile();
    // On first use the combo is empty, so FillFloatMaterials selects "Alle".
    // OnFloatMaterialSelected then selects every family.
    LoadFamilies();
    FillFloatMaterials();
    OnFloatMaterialSelected();
    // The splash goes away once the first page is built.
    if (app)
        app->HideSplash();
}

CPageDevice::~CPageDevice() = default;

QWidget* CPageDevice::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

void CPageDevice::LoadFamilies()
{
    // The list is cleared first, so a failed read leaves an empty list under the error box.
    m_families->clear();
    const QString language = DisplayLanguage();
    CDeviceFamiliesAccessor& families = g_dnmDb.Families();
    // MoveFirst runs the statement again when needed, so a reload always lists from the first
    // family.
    HRESULT hr = g_dnmDb.IsOpen() ? families.MoveFirst() : E_FAIL;
    if (hr != S_OK) {
        GetNotifier().MessageBox(LoadResString(IDS_NO_FAMILIES), LoadResString(IDS_ERROR), MB_OK | MB_ICONERROR);
        return;
    }
    m_families->setUpdatesEnabled(false);
    // The loop stops silently at the end of the rowset or at any later failure.
    for (; hr == S_OK; hr = families.MoveNext()) {
        const QString name = families.Name(language);
        auto* item = new QListWidgetItem(name, m_families);
        item->setData(kFamilyIdRole, static_cast<int>(families.Id));
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        const QImage picture = CFamilyPicture::Decode(families.Picture);
        item->setData(kHasPictureRole, !picture.isNull());
        // Each failed picture gets its own warning box and the blank icon.
        if (picture.isNull()) {
            GetNotifier().MessageBox(LoadResString(IDS_PICTURE_FAILED) + QLatin1Char('\n') + name,
                                     LoadResString(IDS_ERROR), MB_OK | MB_ICONWARNING);
            item->setIcon(BlankPicture());
            continue;
        }
        item->setIcon(QIcon(QPixmap::fromImage(picture)));
    }
    m_families->setUpdatesEnabled(true);
}

bool CPageDevice::FollowSelectionDatabase()
{
    // Nothing changed means the list is left untouched.
    if (!g_dnmDb.FollowInstalledFile())
        return true;
    // The selection is keyed by family id, so families keep their selection across the reload;
    // leftover names are later listed in id order.
    std::map<int, QString> chosen;
    for (const QListWidgetItem* item : m_families->selectedItems())
        chosen[FamilyIdOf(item)] = item->text();
    LoadFamilies();
    for (int row = 0; row < m_families->count(); ++row) {
        QListWidgetItem* item = m_families->item(row);
        // erase returns 1 for a chosen id and removes it. Example: chosen 3, 5 and 9 with a new
        // file holding 3 and 9 leaves 5, whose name is shown.
        item->setSelected(chosen.erase(FamilyIdOf(item)) > 0);
    }
    if (chosen.empty())
        return true;
    QStringList gone;
    for (const auto& [id, name] : chosen)
        gone << name;
    GetNotifier().MessageBox(LoadResString(IDS_NO_FAMILIES) + QLatin1Char('\n') + gone.join(QLatin1Char('\n')),
                             LoadResString(IDS_ACHTUNG), MB_OK | MB_ICONEXCLAMATION);
    // False lets getData keep the person on the page.
    return false;
}

void CPageDevice::FillFloatMaterials()
{
    // Read before clearing, so the same key can be selected again after the refill.
    const int chosen = SelectedMaterialKey();
    // The revision is recorded so FollowInstalledDatabase refills only when it changes.
    m_materialsRevision = g_osrDb.Revision();
    m_floatMaterial->clear();
    // Key 0 stands for all materials.
    m_floatMaterial->addItem(LoadResString(IDS_ALL), 0);
    std::vector<FloatMaterialEntry> materials;
    // Without the materials the combo keeps "Alle" selected, so filter and check agree.
    if (CFamilyFilter(g_osrDb, DisplayLanguage()).FloatMaterials(&materials)) {
        for (const FloatMaterialEntry& material : materials)
            m_floatMaterial->addItem(material.Name, material.Key);
    }
    // A material the database installed now no longer offers leaves "Alle" chosen.
    m_floatMaterial->setCurrentIndex(std::max(0, m_floatMaterial->findData(chosen)));
}

void CPageDevice::FollowInstalledDatabase()
{
    g_osrDb.FollowInstalledFile();
    // A database that could not be opened anew keeps the list shown; the run reports it.
    if (g_osrDb.IsOpen() && g_osrDb.Revision() != m_materialsRevision)
        FillFloatMaterials();
}

int CPageDevice::SelectedMaterialKey() const
{
    // The index is -1 while the combo is empty, which reads as 0.
    return m_floatMaterial->currentIndex() < 0 ? 0 : m_floatMaterial->currentData().toInt();
}

void CPageDevice::OnFloatMaterialSelected()
{
    const int material = SelectedMaterialKey();
    // Zero, or a negative key, selects every family.
    if (material <= 0) {
        OnAllDevices();
        return;
    }
    FollowSelectionDatabase();
    // A use of its own: a server that did not answer before is asked again.
    g_osrDb.FollowInstalledFile();
    const CFamilyFilter filter(g_osrDb, DisplayLanguage());
    CDeviceFamiliesAccessor family;
    // Results are collected first and applied only when every family was answered. A filter
    // failure leaves the selection unchanged, and unreadable families keep their state.
    std::vector<std::pair<QListWidgetItem*, bool>> selected;
    for (int row = 0; row < m_families->count(); ++row) {
        QListWidgetItem* item = m_families->item(row);
        if (!ReadFamily(FamilyIdOf(item), family))
            continue;
        const std::optional<bool> has = filter.FamilyHasMaterial(family.VNumberMask, material);
        if (!has) {
            TellFamiliesNotRead();
            return;
        }
        selected.emplace_back(item, *has);
    }
    for (const auto& [item, has] : selected)
        item->setSelected(has);
}

void CPageDevice::TellFamiliesNotRead()
{
    GetNotifier().MessageBox(LoadResString(IDS_FAMILIES_NOT_READ), LoadResString(IDS_ACHTUNG),
                             MB_OK | MB_ICONEXCLAMATION);
}

void CPageDevice::OnAllDevices()
{
    for (int row = 0; row < m_families->count(); ++row)
        m_families->item(row)->setSelected(true);
}

void CPageDevice::OnElectricalOutput()
{
    FollowSelectionDatabase();
    CDeviceFamiliesAccessor family;
    for (int row = 0; row < m_families->count(); ++row) {
        QListWidgetItem* item = m_families->item(row);
        // A family that cannot be read keeps its current selection.
        if (ReadFamily(FamilyIdOf(item), family))
            item->setSelected(family.EL_output != VARIANT_FALSE);
    }
}

bool CPageDevice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_families->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            OnRightClick(mouse->position().toPoint());
            // The right-button release is consumed here and does not reach the list.
            return true;
        }
    }
    return CDialogPage::eventFilter(watched, event);
}

void CPageDevice::OnRightClick(const QPoint& position)
{
    // Clicking empty space finds no item and does nothing.
    const QListWidgetItem* item = m_families->itemAt(position);
    if (!item)
        return;
    const int familyId = FamilyIdOf(item);
    FollowSelectionDatabase();
    CDeviceFamiliesAccessor family;
    const QString language = DisplayLanguage();
    // An unreadable family gives an empty description to FamilyInformationPath.
    const QString description = ReadFamily(familyId, family) ? family.Description(language) : QString();
    const QString path = FamilyInformationPath(description, CDeviceDatabase::ProgramFolder());
    OSR_LOG(LOGLEVEL_DEBUG, "ShowFile: %s", qUtf8Printable(path));
    ShowFileInViewer(this, path);
}

LRESULT CPageDevice::setData()
{
    // When the page is entered, both databases are followed; whether the selection survived is not
    // checked here.
    FollowSelectionDatabase();
    FollowInstalledDatabase();
    return 0;
}

LRESULT CPageDevice::getData()
{
    // The material chosen is checked against the database installed now, also when that no
    // longer lists it.
    const int material = SelectedMaterialKey();
    // The person sees the new list, and what of their choice it no longer holds, before going on.
    if (!FollowSelectionDatabase())
        return 1;
    FollowInstalledDatabase();
    g_candidateMasks.clear();
    g_candidateFamilies.clear();
    // The material goes into the order and the shared value before the families are collected.
    g_orderDocument.Device.FloatMaterialId = material;
    g_candidateFloatMaterial = material;
    const QString language = DisplayLanguage();
    std::vector<ChosenFamily> chosen;
    CDeviceFamiliesAccessor family;
    for (int row = 0; row < m_families->count(); ++row) {
        const QListWidgetItem* item = m_families->item(row);
        // Selected families that cannot be read are left out of both candidate lists.
        if (!item->isSelected() || !ReadFamily(FamilyIdOf(item), family))
            continue;
        // Both lists are appended together, so entry i of the masks belongs to entry i of the
        // families. The message uses the item's text from when the list was loaded.
        g_candidateFamilies.push_back({family.Name(language), static_cast<int>(family.Id)});
        g_candidateMasks.append(family.VNumberMask);
        chosen.push_back({family.VNumberMask, item->text()});
    }
    // No value means the filter could not read; an empty text means every chosen family has the
    // material; otherwise the text lists what is missing.
    const std::optional<QString> missing = CFamilyFilter(g_osrDb, language).MissingMaterials(chosen, material);
    if (!missing) {
        TellFamiliesNotRead();
        return 1;
    }
    if (missing->isEmpty())
        return 0;
    GetNotifier().MessageBox(LoadResString(IDS_ONLY_THESE_MATERIALS) + QStringLiteral("\n\n") + *missing,
                             LoadResString(IDS_ACHTUNG), MB_OK | MB_ICONEXCLAMATION);
    return 1;
}
