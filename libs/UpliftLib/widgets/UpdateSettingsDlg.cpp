/*
 * Edits UpdateSettings in English or German, either embedded in a host page or run as its own
 * modal window. CreateFromTemplate builds a CDynDialog layout once, and CreateWindowControls turns
 * it into widgets: at once when embedded, in DoModal otherwise. CreateWindowControls also wires
 * the signals and fills the widgets through OnInitDialog. FillControls parses the stored schedule
 * string into the controls, and ReadControls with ScheduleOfControls writes them back, with
 * CheckSchedule guarding Save. Until the widgets exist, m_created keeps SetSettings and
 * GetSettings working on m_settings alone.
 */
#include "UpdateSettingsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "DialogPage.h"
#include "FieldTextValidator.h"
#include "Notifier.h"
#include "TraceLog.h"
#include "Uplift.h"

namespace {

// A fixed text in both dialog languages, from which OnInitDialog picks one by German().
struct Text
{
    const char* english;
    const char* german;
};

// Weekdays of 1010 to 1016 (Monday first, Sunday last).
const Text kWeekdays[] = {{"Monday", "Montag"},       {"Tuesday", "Dienstag"}, {"Wednesday", "Mittwoch"},
                          {"Thursday", "Donnerstag"}, {"Friday", "Freitag"},   {"Saturday", "Samstag"},
                          {"Sunday", "Sonntag"}};
// The order must match the SCHEDULE_ values and the words parsed in FillControls, because entry i
// carries data SCHEDULE_MANUALLY + i.
const Text kScheduleItems[] = {{"manually", "manuell"},  {"every start", "jeden Programmstart"},
                               {"daily", "täglich"},     {"weekly", "wöchentlich"},
                               {"monthly", "monatlich"}, {"every X days", "alle X Tage"}};

} // namespace

CUpdateSettingsDlg::CUpdateSettingsDlg(QWidget* parent) : QDialog(parent)
{
}

CUpdateSettingsDlg::~CUpdateSettingsDlg() = default;

// qobject_cast yields null when the widget for this id is not a QComboBox.
QComboBox* CUpdateSettingsDlg::Combo(int id) const
{
    return qobject_cast<QComboBox*>(GetControl(id));
}

QLineEdit* CUpdateSettingsDlg::Edit(int id) const
{
    return qobject_cast<QLineEdit*>(GetControl(id));
}

QCheckBox* CUpdateSettingsDlg::Check(int id) const
{
    return qobject_cast<QCheckBox*>(GetControl(id));
}

// Fails only for an embedded dialog without a parent. The layout is built on the first successful
// call and then kept, so later calls reuse its embedded or popup form.
BOOL CUpdateSettingsDlg::CreateFromTemplate(BOOL embedded, QWidget* parent)
{
    if (embedded && !parent)
        return FALSE;
    m_embedded = embedded;
    if (!m_template) {
        m_template = std::make_unique<CDynDialog>();
        CDynDialog& t = *m_template;
        // The popup gets a margin of 2 units and 15 more units of height for the Save and Cancel
        // row: with h at 155, those buttons span y 139 to 153.
        const int m = embedded ? 0 : 2;
        const int h = embedded ? 140 : 155;
        t.style =
            embedded ? (WS_CHILD | DS_CONTROL) : (WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
        t.cx = 130;
        t.cy = static_cast<short>(h);
        t.AddStatic({m, m, 130 - m, m + 8}, IDC_PROTOCOL_LABEL);
        t.AddComboBox({m, m + 9, 130 - m, m + 60}, IDC_PROTOCOL);
        t.AddStatic({m, m + 25, 130 - m, m + 33}, IDC_BASEDIR_LABEL);
        t.AddEdit({m, m + 34, 130 - m, m + 48}, IDC_BASEDIR);
        t.AddStatic({m, m + 53, 130 - m, m + 61}, IDC_SCHEDULE_LABEL);
        t.AddComboBox({m, m + 62, 130 - m, m + 113}, IDC_SCHEDULE);
        t.AddStatic({m, m + 81, (130 - m) / 2, m + 89}, IDC_TIME_LABEL);
        // The time and day fields start at the middle, 66 units across for the popup and 65 when
        // embedded.
        t.AddEdit({(m + 130) / 2, m + 79, 130 - m, m + 91}, IDC_TIME);
        t.AddStatic({m, m + 96, (130 - m) / 2, m + 104}, IDC_DAY_LABEL);
        t.AddEdit({(m + 130) / 2, m + 94, 130 - m, m + 106}, IDC_DAY);
        // Monday to Thursday fill the left column and Friday to Sunday the right, from m + 95
        // down. They overlap the day field, which ShowScheduleControls never shows at the same
        // time. The ids are taken as consecutive from IDC_MONDAY.
        for (int i = 0; i < 4; ++i)
            t.AddCheckBox({m, m + 95 + 10 * i, (130 - m) / 2, m + 105 + 10 * i}, static_cast<WORD>(IDC_MONDAY + i));
        for (int i = 0; i < 3; ++i)
            t.AddCheckBox({(m + 130) / 2, m + 95 + 10 * i, 130 - m, m + 105 + 10 * i},
                          static_cast<WORD>(IDC_MONDAY + 4 + i));
        if (!embedded) {
            t.AddDefaultButton({m, h - m - 14, m + 50, h - m}, IDC_SAVE);
            t.AddPushButton({80 - m, h - m - 14, 130 - m, h - m}, IDC_CANCEL);
        }
    }
    // Qt::Dialog gives the popup its own window, while an embedded dialog becomes a plain child of
    // the host.
    setParent(parent, embedded ? Qt::Widget : Qt::Dialog);
    setModal(!embedded);
    // A popup gets its window when it runs, so a host may still withhold sources until then.
    if (embedded) {
        CreateWindowControls();
        move(0, 0);
        show();
    }
    return TRUE;
}

// Returns 1 for Save, and 2 for Cancel, for closing, or when no layout has been built yet.
int CUpdateSettingsDlg::DoModal()
{
    if (!m_template)
        return 2;
    CreateWindowControls();
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CUpdateSettingsDlg::CreateWindowControls()
{
    // Runs once per dialog: m_created stops a second set of widgets and connections.
    if (!m_created) {
        m_template->CreateControls(this);
        if (!m_embedded) {
            connect(static_cast<QPushButton*>(GetControl(IDC_SAVE)), &QPushButton::clicked, this, [this] {
                // Save is refused while the schedule has a fault, after CheckSchedule has shown
                // the box and moved the focus.
                if (!CheckSchedule())
                    return;
                ReadControls();
                accept();
            });
            connect(static_cast<QPushButton*>(GetControl(IDC_CANCEL)), &QPushButton::clicked, this, &QDialog::reject);
        }
        // Switching the schedule shows only the fields it uses.
        connect(Combo(IDC_SCHEDULE), &QComboBox::currentIndexChanged, this, [this] { ShowScheduleControls(); });
        // The path goes into the update settings file.
        SetFieldText(Edit(IDC_BASEDIR), [this] {
            return German() ? QStringLiteral("Serverpfad") : QStringLiteral("Remote path");
        })->SetReasonText([this] {
            return German() ? QStringLiteral("\u201E%1\u201C kann nur Zeichen des Zeichensatzes Windows-1252 "
                                             "(Westeuropa) aufnehmen.\nDas Zeichen, das gerade eingegeben wurde, "
                                             "geh\u00F6rt nicht dazu.")
                            : QStringLiteral("\"%1\" can hold only characters of the Windows-1252 (Western "
                                             "European) character set.\nThe character just entered is not one of "
                                             "them.");
        });
        m_created = true;
        OnInitDialog();
    }
}

void CUpdateSettingsDlg::OnInitDialog()
{
    const bool de = German();
    auto text = [de](const Text& t) { return QString::fromUtf8(de ? t.german : t.english); };
    m_dayLabel = text({"Day:", "Tag:"});
    m_intervalLabel = text({"Interval:", "Intervall:"});
    if (!m_embedded) {
        setWindowTitle(text({"Uplift Settings", "Uplift Einstellungen"}));
        static_cast<QPushButton*>(GetControl(IDC_SAVE))->setText(text({"&Save", "&Sichern"}));
        static_cast<QPushButton*>(GetControl(IDC_CANCEL))->setText(text({"&Cancel", "&Abbrechen"}));
    }
    static_cast<QLabel*>(GetControl(IDC_PROTOCOL_LABEL))->setText(text({"Transfer protocol:", "Transfer Protokoll:"}));
    static_cast<QLabel*>(GetControl(IDC_BASEDIR_LABEL))->setText(text({"Remote path:", "Serverpfad:"}));
    static_cast<QLabel*>(GetControl(IDC_SCHEDULE_LABEL))->setText(text({"Schedule:", "Update-Plan:"}));
    static_cast<QLabel*>(GetControl(IDC_TIME_LABEL))->setText(text({"Time:", "Uhrzeit:"}));

    // Only "none" is always offered; the other entries follow the m_offer flags. Each entry's data
    // is the protocol value that FillControls looks up.
    QComboBox* protocol = Combo(IDC_PROTOCOL);
    protocol->addItem(text({"none", "keines"}), UPDATE_PROTOCOL_NONE);
    if (m_offerFolder)
        protocol->addItem(text({"Filesystem", "Dateisystem"}), UPDATE_PROTOCOL_FILE);
    if (m_offerHttp)
        protocol->addItem(QStringLiteral("HTTP"), UPDATE_PROTOCOL_HTTP);
    if (m_offerFtp)
        protocol->addItem(QStringLiteral("FTP"), UPDATE_PROTOCOL_FTP);
    QComboBox* schedule = Combo(IDC_SCHEDULE);
    // Blocks currentIndexChanged for the rest of this method, FillControls included, which is why
    // FillControls calls ShowScheduleControls itself.
    const QSignalBlocker blocker(schedule);
    for (int i = 0; i < 6; ++i)
        schedule->addItem(text(kScheduleItems[i]), SCHEDULE_MANUALLY + i);
    for (int i = 0; i < 7; ++i)
        Check(IDC_MONDAY + i)->setText(text(kWeekdays[i]));
    FillControls();
}

void CUpdateSettingsDlg::ShowScheduleControls()
{
    const int item = Combo(IDC_SCHEDULE)->currentData().toInt();
    // This relies on the schedule values being in list order: daily, weekly, monthly and interval
    // all show the time field.
    const bool time = item >= SCHEDULE_DAILY;
    const bool day = item == SCHEDULE_MONTHLY || item == SCHEDULE_INTERVAL;
    for (int id : {IDC_TIME_LABEL, IDC_TIME})
        GetControl(id)->setVisible(time);
    for (int id : {IDC_DAY_LABEL, IDC_DAY})
        GetControl(id)->setVisible(day);
    for (int id = IDC_MONDAY; id <= IDC_SUNDAY; ++id)
        GetControl(id)->setVisible(item == SCHEDULE_WEEKLY);
    // One day field holds either the day of the month or the interval in days, so only its label
    // changes.
    if (day)
        static_cast<QLabel*>(GetControl(IDC_DAY_LABEL))
            ->setText(item == SCHEDULE_MONTHLY ? m_dayLabel : m_intervalLabel);
}

// Parses the lowercased schedule, a word followed by parts split at "|". For example,
// "weekly|0111110|06:30" gives rest "0111110|06:30" of 13 characters: the first digit is Sunday,
// the next six are Monday to Saturday (here Monday to Friday), and the time starts at position 8.
void CUpdateSettingsDlg::FillControls()
{
    const QString text = m_settings.schedule.toLower();
    const qsizetype bar = text.indexOf('|');
    const QString word = bar < 0 ? text : text.left(bar);
    const QString rest = bar < 0 ? text : text.mid(bar + 1);
    static const char* const kWords[] = {"manually", "everystart", "daily", "weekly", "monthly", "interval"};
    // No schedule stored (a new installation) updates only by hand: the list says so
    // instead of showing nothing.
    int item = word.isEmpty() ? int(SCHEDULE_MANUALLY) : 0;
    // A non-empty word that matches none of these leaves item 0, so only an entry with data 0, if
    // there is one, gets selected.
    for (int i = 0; i < 6; ++i)
        if (word == QLatin1String(kWords[i]))
            item = SCHEDULE_MANUALLY + i;

    QString time;
    QString day;
    // Daily expects exactly hh:mm after the bar; any other length leaves the time empty.
    if (item == SCHEDULE_DAILY && rest.size() == 5)
        time = rest;
    if (item == SCHEDULE_WEEKLY && rest.size() == 13) {
        Check(IDC_SUNDAY)->setChecked(rest[0] != '0');
        for (int i = 1; i < 7; ++i)
            Check(IDC_MONDAY + i - 1)->setChecked(rest[i] != '0');
        time = rest.mid(8, 5);
    }
    // Monthly and interval carry the day and then the time, as in "monthly|15|06:30". The day is
    // taken as written and checked only on Save.
    if (item == SCHEDULE_MONTHLY || item == SCHEDULE_INTERVAL) {
        const qsizetype second = rest.indexOf('|');
        day = second < 0 ? rest : rest.left(second);
        const QString after = second < 0 ? QString() : rest.mid(second + 1);
        if (after.size() == 5)
            time = after;
    }
    Edit(IDC_TIME)->setText(time);
    Edit(IDC_DAY)->setText(day);
    Edit(IDC_BASEDIR)->setText(m_settings.baseDir);
    QComboBox* schedule = Combo(IDC_SCHEDULE);
    schedule->setCurrentIndex(schedule->findData(item));
    ShowScheduleControls();
    QComboBox* protocol = Combo(IDC_PROTOCOL);
    // A stored protocol that is not offered finds no entry and leaves nothing selected, which
    // ReadControls reads back as -1.
    protocol->setCurrentIndex(protocol->findData(m_settings.protocol));
}

void CUpdateSettingsDlg::ReadControls()
{
    QComboBox* protocol = Combo(IDC_PROTOCOL);
    m_settings.protocol = protocol->currentIndex() < 0 ? -1 : protocol->currentData().toInt();
    // URLs and folders alike end in "/" here.
    const auto tidied = [protocol = m_settings.protocol](QString address) {
        // Only an address for the three transfer protocols gets the slash; an empty address, or
        // one for "none", stays as typed.
        if (!address.isEmpty() &&
            (protocol == UPDATE_PROTOCOL_HTTP || protocol == UPDATE_PROTOCOL_FTP || protocol == UPDATE_PROTOCOL_FILE) &&
            !address.endsWith('/'))
            address += '/';
        return address;
    };
    m_settings.baseDir = tidied(Edit(IDC_BASEDIR)->text());
    // The address with or without its "/" names the same source: a login made for it stays.
    if (!m_settings.loginSource.isEmpty() && tidied(m_settings.loginSource) == m_settings.baseDir)
        m_settings.loginSource = m_settings.baseDir;

    m_settings.schedule = ScheduleOfControls();
}

// Builds the form that FillControls reads, in capitals. Monday and Friday weekly at 06:30 give
// "WEEKLY|0100010|06:30", and monthly on day 15 gives "MONTHLY|15|06:30". Nothing is validated
// here.
QString CUpdateSettingsDlg::ScheduleOfControls() const
{
    const QString time = Edit(IDC_TIME)->text();
    const QString day = Edit(IDC_DAY)->text();
    const QComboBox* schedule = Combo(IDC_SCHEDULE);
    // With no entry selected, the value 0 is used.
    switch (schedule->currentIndex() < 0 ? 0 : schedule->currentData().toInt()) {
    case SCHEDULE_MANUALLY:
        return QStringLiteral("MANUALLY");
    case SCHEDULE_EVERYSTART:
        return QStringLiteral("EVERYSTART");
    case SCHEDULE_DAILY:
        return QStringLiteral("DAILY|") + time;
    case SCHEDULE_WEEKLY: {
        QString days = QStringLiteral("0000000|");
        if (Check(IDC_SUNDAY)->isChecked())
            days[0] = '1';
        for (int i = 1; i < 7; ++i)
            if (Check(IDC_MONDAY + i - 1)->isChecked())
                days[i] = '1';
        return QStringLiteral("WEEKLY|") + days + time;
    }
    case SCHEDULE_MONTHLY:
        return QStringLiteral("MONTHLY|") + day + '|' + time;
    case SCHEDULE_INTERVAL:
        return QStringLiteral("INTERVAL|") + day + '|' + time;
    default:
        return {};
    }
}

bool CUpdateSettingsDlg::CheckSchedule()
{
    // Before the widgets exist, there is no schedule in the controls to check.
    if (!m_created)
        return true;
    const ScheduleFault fault = FindScheduleFault(ScheduleOfControls());
    if (fault == ScheduleFault::None)
        return true;
    const bool de = German();
    const QComboBox* schedule = Combo(IDC_SCHEDULE);
    // A day fault names the day of the month for a monthly schedule and the interval for any
    // other.
    const bool monthly = schedule->currentData().toInt() == SCHEDULE_MONTHLY;
    // Each text starts with the name of the field to put right, and that field gets the focus.
    QString text;
    QWidget* field = nullptr;
    switch (fault) {
    case ScheduleFault::Time:
        text = de ? QStringLiteral(
                        "Uhrzeit: Der Update-Plan \u201E%1\u201C braucht eine Uhrzeit der Form hh:mm (z. B. 06:30).")
                  : QStringLiteral("Time: the schedule \"%1\" needs a time of the form hh:mm (for example 06:30).");
        field = Edit(IDC_TIME);
        break;
    case ScheduleFault::Weekdays:
        text = de ? QStringLiteral("Wochentage: Der Update-Plan \u201E%1\u201C braucht mindestens einen Wochentag.")
                  : QStringLiteral("Days of the week: the schedule \"%1\" needs at least one day of the week.");
        field = Check(IDC_MONDAY);
        break;
    case ScheduleFault::Day:
        if (monthly)
            text = de ? QStringLiteral("Tag: Der Update-Plan \u201E%1\u201C braucht einen Tag des Monats von 1 bis 31.")
                      : QStringLiteral("Day: the schedule \"%1\" needs a day of the month from 1 to 31.");
        else
            text = de ? QStringLiteral(
                            "Intervall: Der Update-Plan \u201E%1\u201C braucht eine Zahl von Tagen von 1 bis 3650.")
                      : QStringLiteral("Interval: the schedule \"%1\" needs a number of days from 1 to 3650.");
        field = Edit(IDC_DAY);
        break;
    case ScheduleFault::None:
        break;
    }
    // %1 becomes the schedule's name as listed in the combo box.
    GetNotifier().MessageBox(text.arg(schedule->currentText()),
                             de ? QStringLiteral("Uplift Einstellungen") : QStringLiteral("Uplift Settings"),
                             MB_OK | MB_ICONEXCLAMATION);
    // For a weekday fault, the focus goes to the Monday box. Only line edits get their text
    // selected.
    field->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    return false;
}

void CUpdateSettingsDlg::SetSettings(const UpdateSettings& settings)
{
    m_settings = settings;
    // Keeps the schedule as given, so GetSettings can tell whether the user changed it.
    m_givenSchedule = settings.schedule;
    if (m_created)
        FillControls();
}

// Reads the controls when they exist, then recomputes nextUpdate only when the schedule string
// differs from the one last given or returned. A stored schedule that reads back in another case,
// such as a lowercase one, counts as changed.
UpdateSettings CUpdateSettingsDlg::GetSettings()
{
    if (m_created)
        ReadControls();
    if (m_settings.schedule != m_givenSchedule) {
        m_settings.nextUpdate = CUplift::ComputeNextUpdate(m_settings.schedule);
        m_givenSchedule = m_settings.schedule;
    }
    return m_settings;
}

void CUpdateSettingsDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on like Tab; Escape does not leave the dialog.
    if (!HandleDialogNavigationKey(event, [this] { focusNextChild(); }))
        QDialog::keyPressEvent(event);
}

CUpdateSettingsDlg* CUplift::CreateSettingsDialog(const QString& language, BOOL embedded, QWidget* parent)
{
    auto* dialog = new CUpdateSettingsDlg;
    // The language is set first, because an embedded dialog fills its texts inside
    // CreateFromTemplate.
    dialog->SetLanguage(language);
    // This fails only for an embedded dialog without a parent. The caller owns a returned dialog
    // and frees it with DestroySettingsDialog.
    if (!dialog->CreateFromTemplate(embedded, parent)) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::CreateSettingsDialog konnte Dialog nicht initialisieren");
        delete dialog;
        return nullptr;
    }
    return dialog;
}

void CUplift::DestroySettingsDialog(CUpdateSettingsDlg* dialog)
{
    delete dialog;
}
