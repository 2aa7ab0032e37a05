/*
 * Runs the transmitter's Test page: the current loop test, the zero and span trims, the device
 * functions, and the warning and error lists built from the four status bytes of command 48. The
 * On and Off buttons go through m_loopTest, which holds the state the device last took. A
 * successful switch also stores the long address of the device it was sent to. EndDeviceWork,
 * DeviceMoved, TellEndedWork and EndLoopTest use that state and address to end a loop test, or to
 * log and report one left running when the device changes or the module ends. ReadDone turns each
 * set status bit into a translated line, using kStatusKeys.
 */
#include "N6PageTest.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "HartDriver.h"
#include "HartPort.h"
#include "N6DialogItems.h"
#include "N6StringIds.h"
#include "N6Transmitter.h"
#include "Notifier.h"
#include "NumberFormatting.h"
#include "TraceLog.h"
#include "TypedComboBox.h"

namespace n6 {

// Each entry is status byte, bit, key and error flag. When the bit is set, the key, translated by
// the driver, goes into the error list if the flag is true and into the warnings otherwise. For
// example, byte 1 bit 5 adds "x y values not increasing" to the errors. Bytes 2 and 3 only ever
// add warnings.
const CPageTest::StatusKey CPageTest::kStatusKeys[24] = {
    {0, 0, "no Zero calibration", false},
    {0, 1, "no FS calibration", false},
    {0, 2, "no Temperature Compensation", true},
    {0, 3, "no Output Linearization", true},
    {0, 4, "Counter Value lost", true},
    {0, 5, "FRAM Error", true},
    {0, 6, "ROM Error", true},
    {0, 7, "Restart of Device", true},
    {1, 0, "no Linearization Table valid", true},
    {1, 1, "new Linearization Table bad", true},
    {1, 2, "Linearization Table under configuration", true},
    {1, 3, "Conflict between Unit System and Unit Code", true},
    {1, 4, "too few Number of x y values", true},
    {1, 5, "x y values not increasing", true},
    {1, 6, "first x value not 0%", true},
    {1, 7, "last y value not 100%", true},
    {2, 0, "B1 active", false},
    {2, 1, "B1 Flow >= limit", false},
    {2, 2, "B1 Flow < limit", false},
    {2, 3, "B1 Counter > limit", false},
    {3, 0, "B2 active", false},
    {3, 1, "B2 Flow >= limit", false},
    {3, 2, "B2 Flow < limit", false},
    {3, 3, "B2 Counter > limit", false},
};

CPageTest::CPageTest(CN6Transmitter* module, QWidget* parent)
    : CN6Page({.templateId = 1007, .commandId = 124, .iconId = 1016, .name = "Test", .readCommands = {48}}, module,
              parent)
{
    // The loop test: two push-like radio buttons, neither checked at first.
    m_loopOn = Button(1398, PageText(IDS_TEST_ON));
    // Neither button starts checked, so no loop test is claimed until the device has taken one.
    m_loopOff = Button(1397, PageText(IDS_TEST_OFF));
    // Auto-exclusive buttons: checking one unchecks the other, so the clicked slot sees the new
    // choice in m_loopOn.
    for (QPushButton* button : {m_loopOn, m_loopOff}) {
        button->setCheckable(true);
        button->setAutoExclusive(true);
    }
    m_loopTest.SetButtons({m_loopOn, m_loopOff});
    m_level = Named(new QComboBox, 1163);
    SetTypedEditable(m_level);
    DeviceInput(m_level);
    // Typed text is used as it stands and never added to the list.
    m_level->setInsertPolicy(QComboBox::NoInsert);
    // Twelve levels from 4.0 to 21.6 mA in steps of 1.6 (step 11 gives 4.0 + 17.6). 22.0 is then
    // appended, for thirteen entries in all, and index 0 (4.0) is preselected.
    for (int step = 0; step <= 11; ++step)
        m_level->addItem(FormatFixedForScreen(4.0 + 1.6 * step, 1));
    m_level->addItem(FormatFixedForScreen(22.0, 1));
    m_level->setCurrentIndex(0);
    // The external readings start at the nominal 4.0 and 20.0 mA ends of the loop.
    m_zeroCurrent = DeviceInput(Named(new QLineEdit(FormatFixedForScreen(4.0, 1)), 1104));
    m_spanCurrent = DeviceInput(Named(new QLineEdit(FormatFixedForScreen(20.0, 1)), 1100));
    QPushButton* zeroTrim = Button(1105, PageText(IDS_RUN));
    QPushButton* spanTrim = Button(1101, PageText(IDS_RUN));
    QPushButton* restart = Button(1353, PageText(IDS_RESTART));
    QPushButton* selfTest = Button(1356, PageText(IDS_SELF_TEST));
    QPushButton* defaults = Button(1360, PageText(IDS_SET_DEFAULT_VALUES));
    QPushButton* acknowledge = Button(1110, PageText(IDS_ACKNOWLEDGE_ERRORS));
    for (QPushButton* button : {restart, selfTest, defaults, acknowledge})
        button->setMinimumHeight(40);
    m_warnings = DeviceList(Named(new QPlainTextEdit, 1440));
    m_errors = DeviceList(Named(new QPlainTextEdit, 1157));
    for (QPlainTextEdit* list : {m_warnings, m_errors}) {
        list->setReadOnly(true);
        list->setLineWrapMode(QPlainTextEdit::NoWrap);
    }

    auto* loop = new QGridLayout;
    loop->addWidget(Label(1396, PageText(IDS_TEST_MODE)), 0, 0);
    auto* onOff = new QHBoxLayout;
    onOff->addWidget(m_loopOn);
    onOff->addWidget(m_loopOff);
    loop->addLayout(onOff, 0, 1);
    auto* fixedLabel = Label(1164, PageText(IDS_FIXED_OUTPUT_VALUE));
    fixedLabel->setWordWrap(true);
    loop->addWidget(fixedLabel, 1, 0);
    loop->addWidget(m_level, 1, 1);
    loop->addWidget(Label(1165, QStringLiteral("mA")), 1, 2);
    loop->addWidget(Label(1204, PageText(IDS_ZERO_TRIM)), 2, 0, 1, 3);
    loop->addWidget(Label(1106, PageText(IDS_EXTERNAL_READING)), 3, 0);
    loop->addWidget(m_zeroCurrent, 3, 1);
    loop->addWidget(Label(1107, QStringLiteral("mA")), 3, 2);
    loop->addWidget(zeroTrim, 4, 1);
    loop->addWidget(Label(1205, PageText(IDS_SPAN_TRIM)), 5, 0, 1, 3);
    loop->addWidget(Label(1102, PageText(IDS_EXTERNAL_READING)), 6, 0);
    loop->addWidget(m_spanCurrent, 6, 1);
    loop->addWidget(Label(1103, QStringLiteral("mA")), 6, 2);
    loop->addWidget(spanTrim, 7, 1);
    loop->setColumnStretch(1, 1);
    loop->setRowMinimumHeight(2, 28);
    loop->setRowMinimumHeight(5, 28);

    auto* functions = new QGridLayout;
    functions->addWidget(restart, 0, 0);
    functions->addWidget(selfTest, 0, 1);
    functions->addWidget(defaults, 1, 0);
    functions->addWidget(acknowledge, 1, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(Label(1203, PageText(IDS_CURRENT_LOOP)));
    left->addWidget(EtchedLine(1196));
    left->addLayout(loop);
    left->addSpacing(12);
    left->addWidget(Label(1206, PageText(IDS_FUNCTIONS)));
    left->addWidget(EtchedLine(1197));
    left->addLayout(functions);
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    right->addWidget(Label(1207, PageText(IDS_ADDITIONAL_STATUS)));
    right->addWidget(EtchedLine(1201));
    right->addWidget(Label(1441, PageText(IDS_WARNINGS)));
    right->addWidget(m_warnings, 1);
    right->addWidget(Label(1158, PageText(IDS_ERROR_MESSAGES)));
    right->addWidget(m_errors, 2);

    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 1);
    page->addSpacing(16);
    page->addLayout(right, 1);

    // A button is usable only at the access level its command needs.
    for (QPushButton* button : {m_loopOn, m_loopOff}) {
        BindCommandButton(button, 40);
        connect(button, &QPushButton::clicked, this, &CPageTest::OnLoopTestClicked);
    }
    connect(m_level, &QComboBox::activated, this, &CPageTest::OnLevelChosen);
    // The fields are built at each click, so the reading sent is the text in the box at that
    // moment.
    SendOnClick(zeroTrim, 45, [this] {
        return HartRequestFields{{QStringLiteral("Current Level"), m_zeroCurrent->text(), m_zeroCurrent}};
    });
    SendOnClick(spanTrim, 46, [this] {
        return HartRequestFields{{QStringLiteral("Current Level"), m_spanCurrent->text(), m_spanCurrent}};
    });
    // Both readings share their row's label: the box names them by their trim.
    SetFieldLabel(m_zeroCurrent, PageText(IDS_ZERO_TRIM));
    SetFieldLabel(m_spanCurrent, PageText(IDS_SPAN_TRIM));
    SendOnClick(restart, 42);
    SendOnClick(defaults, 138);
    // Self test and acknowledge go through RunAndReadStatus, so the status lists show the device's
    // state after the command.
    for (const auto& [button, command] : {std::pair{selfTest, 41}, std::pair{acknowledge, 167}}) {
        BindCommandButton(button, command);
        connect(button, &QPushButton::clicked, this, [this, command] { RunAndReadStatus(command); });
    }
}

// Clicking Off has already unchecked On, so level "0" is sent, which ends the fixed current.
// Otherwise the level currently shown in the box is sent.
HartRequestFields CPageTest::LoopTest() const
{
    if (!m_loopOn->isChecked())
        return {{QStringLiteral("Fixed PV Current Level"), QStringLiteral("0")}};
    return {{QStringLiteral("Fixed PV Current Level"), m_level->currentText(), m_level}};
}

void CPageTest::OnLoopTestClicked()
{
    // On failure the buttons go back to the state the device last took. On success that state is
    // confirmed and the device's address is stored, for EndLoopTest and EndDeviceWork to compare
    // against.
    if (!RunPageCommand(40, LoopTest())) {
        m_loopTest.Restore();
        return;
    }
    m_loopTest.Confirm();
    if (CN6Transmitter* module = Module(); module && module->port)
        std::copy(std::begin(module->port->longAddress), std::end(module->port->longAddress), m_loopTestDevice.begin());
}

// A loop test confirmed as On is dropped without sending anything, since another device now
// answers. The log entry is written at once, while the message waits in m_untoldLoopTest until
// TellEndedWork shows it.
void CPageTest::EndDeviceWork()
{
    const bool on = m_loopTest.IsConfirmed(m_loopOn);
    m_loopTest.Clear();
    if (!on)
        return;
    LogLoopTestLeftOn(QStringLiteral(
        "Schleifentest nicht beendet: ein anderes Gerät antwortet; das Gerät davor hält den festen Strom"));
    m_untoldLoopTest = PageText(IDS_ANOTHER_DEVICE_CONNECTED);
}

void CPageTest::DeviceMoved(const std::array<std::uint8_t, 5>& from, const std::array<std::uint8_t, 5>& to)
{
    // The stored address follows the device when its address changes, so EndLoopTest still
    // recognises it as the device holding the fixed current.
    if (m_loopTest.IsConfirmed(m_loopOn) && m_loopTestDevice == from)
        m_loopTestDevice = to;
}

void CPageTest::TellEndedWork()
{
    // std::exchange empties the pending text before it is shown, so each message is shown at most
    // once.
    if (!m_untoldLoopTest.isEmpty())
        ShowLoopTestLeftOn(std::exchange(m_untoldLoopTest, QString()));
}

// Acts only while On is confirmed, and clears that state first, so the test is never ended twice.
// Command 40 with level 0 is sent only when a port is open, the same device still answers, and the
// command's record takes the level. Any other case is logged and reported as left on.
void CPageTest::EndLoopTest()
{
    if (!m_loopTest.IsConfirmed(m_loopOn))
        return;
    m_loopTest.Clear();
    CN6Transmitter* module = Module();
    CHartPort* port = module ? module->port : nullptr;
    QString outcome;
    QString shown;
    CHartCommand record;
    if (!module || !module->driver || !port || !port->IsOpen()) {
        outcome = QStringLiteral("keine Verbindung");
    } else if (!std::equal(m_loopTestDevice.begin(), m_loopTestDevice.end(), std::begin(port->longAddress))) {
        outcome = QStringLiteral("ein anderes Gerät ist verbunden");
        shown = PageText(IDS_ANOTHER_DEVICE_CONNECTED);
    } else if (!module->driver->GetCommand(40, record) ||
               !record.SetValueText(QStringLiteral("Fixed PV Current Level"), QStringLiteral("0"))) {
        outcome = QStringLiteral("Befehl 40 nicht beschrieben");
    } else {
        // No box and no progress window: the program or the module is going away.
        module->commandQueue.clear();
        module->commandQueue.push_back(&record);
        const int failed = module->RunCommandQueue(FALSE);
        module->commandQueue.clear();
        if (failed > 0)
            outcome = record.errorText.isEmpty() ? QStringLiteral("Fehler") : record.errorText;
    }
    // An empty outcome is only reached through the branch that sent the command, so module is set
    // here.
    if (outcome.isEmpty()) {
        const QString text = QStringLiteral("Schleifentest beendet (Befehl 40 mit 0), da das Modul endet");
        OSR_LOG(LOGLEVEL_INFO, "%s", qUtf8Printable(text));
        module->Log(text);
        return;
    }
    // The user is shown the translated text for another device when there is one, and the raw
    // outcome otherwise.
    TellLoopTestLeftOn(
        QStringLiteral("Schleifentest beim Ende des Moduls nicht beendet: %1; das Gerät hält den festen Strom")
            .arg(outcome),
        shown.isEmpty() ? outcome : shown);
}

void CPageTest::TellLoopTestLeftOn(const QString& logText, const QString& outcome)
{
    LogLoopTestLeftOn(logText);
    ShowLoopTestLeftOn(outcome);
}

void CPageTest::LogLoopTestLeftOn(const QString& logText)
{
    OSR_WARNING("%s", qUtf8Printable(logText));
    if (CN6Transmitter* module = Module())
        module->Log(logText);
}

void CPageTest::ShowLoopTestLeftOn(const QString& outcome)
{
    // The device may drive a false flow into the loop until someone ends it: say how. At an
    // end that nobody watches the notifier writes it to the standard error stream.
    GetNotifier().MessageBox(InsertHartArgument(PageText(IDS_LOOP_TEST_LEFT_ON), outcome), PageText(IDS_NOTE),
                             MB_OK | MB_ICONEXCLAMATION);
}

// While On is checked, choosing a level resends command 40 with it. While off, nothing is sent,
// and the level is used at the next On.
void CPageTest::OnLevelChosen()
{
    if (m_loopOn->isChecked())
        RunPageCommand(40, LoopTest());
}

// The device's long address is taken before and after the command. The page is read again only if
// a driver exists and the same device still answers.
void CPageTest::RunAndReadStatus(int command)
{
    // The status read is of the device the command was given for: another one found while a box
    // of the command was open shows its own when it is read.
    const auto device = [this] {
        std::array<std::uint8_t, 5> address{};
        if (CN6Transmitter* module = Module(); module && module->port)
            std::copy(std::begin(module->port->longAddress), std::end(module->port->longAddress), address.begin());
        return address;
    };
    const std::array<std::uint8_t, 5> givenFor = device();
    RunPageCommand(command);
    if (Driver() && device() == givenFor)
        ReadPageNow();
}

// A failed status read fills both lists with the unknown-status line. Without a status record or
// driver both lists are emptied. Otherwise the four bytes are decoded through kStatusKeys.
void CPageTest::ReadDone()
{
    QString warnings;
    QString errors;
    CHartDriver* driver = Driver();
    CHartCommand* status = FindCommand(48, TRUE);
    // A failed read says the status is unknown: empty lists would read as a healthy device,
    // and the lines of an earlier read are no longer true.
    if (status && driver && status->errorFlag) {
        warnings = errors = PageText(IDS_STATUS_UNKNOWN) + QLatin1Char('\n');
    } else if (status && driver) {
        std::uint8_t bytes[4] = {};
        for (int i = 0; i < 4; ++i) {
            // A byte that cannot be read counts as 0.
            if (!status->GetInt8(QStringLiteral("StatusByte %1").arg(i), bytes[i]))
                bytes[i] = 0;
        }
        for (const StatusKey& entry : kStatusKeys) {
            // One bit per entry, e.g. bit 3 gives mask 0x08; the line is added only when that bit
            // is set in its byte.
            const std::uint8_t mask = static_cast<std::uint8_t>(1u << entry.bit);
            if ((bytes[entry.byte] & mask) != mask)
                continue;
            const QString line = driver->Translate(QString::fromLatin1(entry.key)) + QLatin1Char('\n');
            (entry.error ? errors : warnings) += line;
        }
    }
    m_errors->setPlainText(errors);
    m_warnings->setPlainText(warnings);
}

} // namespace n6
