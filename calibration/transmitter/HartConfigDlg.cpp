/*
 * Dialog page that edits the HART serial settings of a port. The constructor lays out digit-only
 * fields, two lists and a check box. OnEnter fills the controls from the port's current settings.
 * OnTestLeave reads them back, holds the two times within the bounds kept in the settings file,
 * stores the result in the port and offers to send the parent the message that restarts HART
 * communication. OnLeave writes the port's configuration to m_configPath. With no port, every
 * handler returns at once, and only OnTestEnter returns 1.
 */
#include "HartConfigDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "CalibrationStringIds.h"
#include "HartMessages.h"
#include "HartPort.h"
#include "HartSettings.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "NumberText.h"
#include "ResourceStrings.h"
#include "TraceLog.h"

namespace {

// Matches the item data of the "1,5" stop-bits entry built in the constructor.
constexpr int kOneAndAHalfStopBits = 1;
// Both labels are shown as row text and also named in the out-of-range box, so the box uses the
// same words as the page.
constexpr const char* kTimeoutLabel = "Timeout";
constexpr const char* kDelayAfterSendLabel = "Verzögerung nach Senden";

// A field's number as atoi reads it.
int FieldNumber(const QLineEdit* field)
{
    return LeadingInt(field->text().toStdString());
}

// A time of the field within what the settings file keeps when it is read; a time outside is
// set to the nearest bound, shown in the field and named in a box, so that the session works
// with what the next start reads.
int KeptMilliseconds(QLineEdit* field, const char* label)
{
    const int typed = FieldNumber(field);
    // If the typed value is above kMaxHartTimeoutMs, the result is kMaxHartTimeoutMs; the field is
    // rewritten with that value, and the box names the label, both bounds and the kept value.
    const int kept = std::clamp(typed, kMinHartTimeoutMs, kMaxHartTimeoutMs);
    if (kept != typed) {
        field->setText(QString::number(kept));
        GetNotifier().MessageBox(LoadResString(IDS_HART_TIME_OUTSIDE)
                                     .arg(QString::fromUtf8(label), QString::number(kMinHartTimeoutMs),
                                          QString::number(kMaxHartTimeoutMs), QString::number(kept)),
                                 MessageCaption(IDS_PRODUCT, IDS_LOGIN_WARNING), MB_OK | MB_ICONWARNING);
    }
    return kept;
}

} // namespace

CHartConfigDlg::CHartConfigDlg(QWidget* parent) : CDialogPage(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    // The colon is added only for labels given without one, such as the two constant labels that
    // are reused in box text.
    auto addRow = [&](const char* label, QWidget* control, bool colon = false) {
        grid->addWidget(new QLabel(QString::fromUtf8(label) + (colon ? QStringLiteral(":") : QString()), this), row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    };
    // Each control's object name is its IDC number written as decimal text.
    m_comPort = AddEdit(IDC_COM_PORT);
    m_baud = AddEdit(IDC_BAUD);
    m_dataBits = AddEdit(IDC_DATA_BITS);
    m_stopBits = new QComboBox(this);
    m_stopBits->setObjectName(QString::number(IDC_STOP_BITS));
    m_parity = new QComboBox(this);
    m_parity->setObjectName(QString::number(IDC_PARITY));
    m_timeout = AddEdit(IDC_TIMEOUT);
    m_delayAfterSend = AddEdit(IDC_DELAY_AFTER_SEND);
    m_preamble = AddEdit(IDC_PREAMBLE);
    m_preambleCount = AddEdit(IDC_PREAMBLE_COUNT);
    m_showPreambles = new QCheckBox(QStringLiteral("Präambeln anzeigen"), this);
    m_showPreambles->setObjectName(QString::number(IDC_SHOW_PREAMBLES));
    addRow("COM-Port:", m_comPort);
    addRow("Baud:", m_baud);
    addRow("Daten Bits:", m_dataBits);
    addRow("Stop Bits:", m_stopBits);
    addRow("Parität:", m_parity);
    addRow(kTimeoutLabel, m_timeout, true);
    addRow(kDelayAfterSendLabel, m_delayAfterSend, true);
    addRow("Präambel:", m_preamble);
    addRow("Anzahl Präambeln:", m_preambleCount);
    // The check box has no label of its own. The stretch row below the last row and the stretching
    // third column keep the rows at the top left.
    grid->addWidget(m_showPreambles, row++, 1);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);

    // The item data are the stop-bits codes 0, 1 and 2; the text "1,5" uses a decimal comma.
    const std::pair<const char*, int> stopBits[] = {{"1", 0}, {"1,5", 1}, {"2", 2}};
    for (const auto& [text, data] : stopBits)
        m_stopBits->addItem(QString::fromLatin1(text), data);
    const char* parities[] = {"NOPARITY", "ODDPARITY", "EVENPARITY", "MARKPARITY", "SPACEPARITY"};
    // The data of each parity entry is its index, 0 to 4, in this order.
    for (int i = 0; i < 5; ++i)
        m_parity->addItem(QString::fromLatin1(parities[i]), i);
}

QLineEdit* CHartConfigDlg::AddEdit(int id)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    // The validator allows only digits, or nothing, so no sign or minus can be typed.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setMaximumWidth(120);
    return edit;
}

void CHartConfigDlg::SelectData(QComboBox* list, int data)
{
    // findData gives -1 when no item has the data, which leaves the list with no selection;
    // OnTestLeave then keeps the port's own value.
    list->setCurrentIndex(list->findData(data));
}

LRESULT CHartConfigDlg::OnEnter(WPARAM, LPARAM)
{
    if (!m_port)
        return 0;
    const HartSettings settings = HartSettings::FromPort(*m_port);
    m_comPort->setText(QString::number(settings.comNumber));
    m_baud->setText(QString::number(settings.baud));
    m_dataBits->setText(QString::number(settings.dataBits));
    SelectData(m_stopBits, settings.stopBits);
    SelectData(m_parity, settings.parity);
    m_timeout->setText(QString::number(settings.rwTimeout));
    m_delayAfterSend->setText(QString::number(settings.delayAfterSend));
    m_preamble->setText(QString::number(settings.preambleByte));
    m_preambleCount->setText(QString::number(settings.preambleCount));
    m_showPreambles->setChecked(settings.showPreambles != 0);
    return 0;
}

LRESULT CHartConfigDlg::OnTestEnter(WPARAM, LPARAM)
{
    return m_port ? 0 : 1;
}

LRESULT CHartConfigDlg::OnTestLeave(WPARAM, LPARAM)
{
    if (!m_port)
        return 0;
    // Starting from the port's current settings means a list with no selection keeps the port's
    // value for that field.
    HartSettings settings = HartSettings::FromPort(*m_port);
    settings.comNumber = FieldNumber(m_comPort);
    settings.baud = FieldNumber(m_baud);
    settings.dataBits = FieldNumber(m_dataBits);
    if (m_stopBits->currentIndex() >= 0)
        settings.stopBits = m_stopBits->currentData().toInt();
    if (m_parity->currentIndex() >= 0)
        settings.parity = m_parity->currentData().toInt();
    // The timeout is checked first, so when both times are out of range, two boxes appear one
    // after the other.
    settings.rwTimeout = KeptMilliseconds(m_timeout, kTimeoutLabel);
    settings.delayAfterSend = KeptMilliseconds(m_delayAfterSend, kDelayAfterSendLabel);
    settings.preambleByte = FieldNumber(m_preamble);
    settings.preambleCount = FieldNumber(m_preambleCount);
    settings.showPreambles = m_showPreambles->isChecked() ? 1 : 0;
    // If the settings cannot be stored, the handler returns with no warning and no prompt.
    if (!settings.StoreInto(*m_port))
        return 0;
    // A serial line here cannot send one and a half stop bits: the port would not open.
    if (settings.stopBits == kOneAndAHalfStopBits)
        GetNotifier().MessageBox(LoadResString(IDS_STOP_BITS_UNSUPPORTED),
                                 MessageCaption(IDS_PRODUCT, IDS_LOGIN_WARNING), MB_OK | MB_ICONWARNING);
    const QString caption = MessageCaption(IDS_PRODUCT, IDS_CONFIRMATION);
    // Only a Yes sends initHartComm to the parent; after a No, the new settings stay stored in the
    // port.
    if (GetNotifier().MessageBox(LoadResString(IDS_HART_CONFIG_CHANGED), caption, MB_YESNO | MB_ICONQUESTION) == IDYES)
        SendWindowMessage(parentWidget(), HartMessages().initHartComm, 0, 0);
    return 0;
}

LRESULT CHartConfigDlg::OnLeave(WPARAM, LPARAM)
{
    if (!m_port)
        return 0;
    // A failed write is traced and shown with the path, and the handler still returns 0.
    if (!m_port->SaveConfig(m_configPath)) {
        OSR_WARNING("CHartConfigDlg: '%s' could not be written", qUtf8Printable(m_configPath));
        GetNotifier().MessageBox(LoadResString(IDS_HART_CONFIG_NOT_SAVED).arg(m_configPath),
                                 MessageCaption(IDS_PRODUCT, IDS_LOGIN_WARNING), MB_OK | MB_ICONWARNING);
    }
    return 0;
}
