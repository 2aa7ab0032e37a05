// The plug-in "TRANSMITTER-HART-TEST": a HART model whose module notes every call it gets
// in TEST_EXTENSION_LOG, one line each. Once connected it has a driver with its poll thread,
// and its one page polls command 3 while it is shown. The environment sets what it serves:
// OSR_TEST_HART_DEVICE_TYPES (comma-separated, default "230"), when
// OSR_TEST_PAGE_REFUSES_LEAVE is set, the page refuses to be left, OSR_TEST_HART_PAGE_COUNT
// is the page count it gives, and the operation that OSR_TEST_HART_THROWS names throws: a
// module call (Log only on the window thread, PollLog is Log on the poll thread), or a page
// message or event (enter, leave, test-leave, set-data, get-data, paint, key), the slot of its
// field's editingFinished (edit) or of its timer, which runs once on each enter (timer). Once
// connected, ReadAll reads the measured values a few times through the command queue with its
// progress window; meanwhile Log (read-all-log) or the page's timer, started by ReadAll
// (read-all-timer), throws. With nested-loop the page runs an event loop of its own on enter
// until it is hidden, and its timer throws in it. On enter the page opens a modal dialog of
// its own from a single-shot timer (dialog-single-shot) or from a timer of its own
// (dialog-page-timer, dialog-own-timer), or a message box (message-box); once it is up, a timer
// of the page or of the dialog itself (dialog-own-timer) throws; with dialog-twice the page asks
// once more with a message box after the dialog. From a single-shot timer Qt makes of its own the
// page pumps events under a window-modal progress window (progress-single-shot) or plainly
// (pump-single-shot) until it is hidden, its timer throwing at the fifth step, or pumps plainly
// until another timer of the page's own has fired (pump-own-timer), which its first timer starts
// just before it throws, so that the pump never ends once the plug-in is dropped; or it opens a
// menu of its own from such a timer (menu-single-shot) or from a timer of its own
// (menu-page-timer), and its timer throws while the menu is open; with menu-kept the menu opens
// from the page's timer and nothing throws. From such a timer the page blocks the window thread
// for good without handling any event, in a read that never gets anything (block-read) or in a
// busy loop (block-busy); it says so on the standard output too, as nothing of the program can
// tell it then. With OSR_TEST_HART_NULL_WHAT set, what is thrown gives no text. Each time the
// page is given the order's data it notes the revision of the device database it was handed.

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "DeviceDatabase.h"
#include "DialogPage.h"
#include "HartCommand.h"
#include "HartDriver.h"
#include "HartMessages.h"
#include "ProgramExtension.h"
#include "TransmitterModule.h"

namespace {

constexpr const char* kIdentifier = "TRANSMITTER-HART-TEST";

void Note(const QString& event)
{
    // A test may give each run a log of its own.
    const char* path = std::getenv("OSR_TEST_EXTENSION_LOG");
    if (FILE* log = std::fopen(path && *path ? path : TEST_EXTENSION_LOG, "a")) {
        std::fprintf(log, "%s %s\n", kIdentifier, event.toUtf8().constData());
        std::fclose(log);
    }
}

// An exception whose what() is null, as a plug-in may throw.
class CNoTextFault final : public std::exception
{
public:
    const char* what() const noexcept override { return nullptr; }
};

bool IsAsked(const char* operation)
{
    return qEnvironmentVariable("OSR_TEST_HART_THROWS") == QLatin1String(operation);
}

void ThrowIfAsked(const char* operation)
{
    if (!IsAsked(operation))
        return;
    if (qEnvironmentVariableIsSet("OSR_TEST_HART_NULL_WHAT"))
        throw CNoTextFault();
    throw std::runtime_error(std::string("test fault in ") + operation);
}

// Records of the read of all values: more than the command queue shows its progress window for.
constexpr int kReadAllRecords = 6;
// A pump of the page's own ends once the page is hidden, or after this many steps.
constexpr int kPumpSteps = 10000;
constexpr int kPumpFaultStep = 5;

QString HartBasePath()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/HartBase.xml");
    return QFile::exists(beside) ? beside : QStringLiteral(OSR_BIN_DIR "/HartBase.xml");
}

class CTestPollPage final : public CDialogPage
{
public:
    CTestPollPage(CHartDriver*& driver, const CDeviceDatabase* database, QWidget* parent)
        : CDialogPage(0, parent), m_driver(driver), m_database(database)
    {
        m_pageInfo.commandId = 41001;
        m_pageInfo.text = QStringLiteral("Messwerte");
        m_pageInfo.checkGroup = 1;
        auto* layout = new QVBoxLayout(this);
        m_value = new QLabel(QStringLiteral("PV -"), this);
        m_value->setObjectName(QStringLiteral("pvValue"));
        layout->addWidget(m_value);
        auto* note = new QLineEdit(this);
        note->setObjectName(QStringLiteral("note"));
        connect(note, &QLineEdit::editingFinished, this, [] { ThrowIfAsked("edit"); });
        layout->addWidget(note);
        layout->addStretch();
        m_tick = new QTimer(this);
        m_tick->setSingleShot(true);
        m_tick->setInterval(0);
        connect(m_tick, &QTimer::timeout, this, [this] {
            if (m_waiting)
                m_answer->start();
            ThrowIfAsked(m_tickFault);
        });
        m_answer = new QTimer(this);
        m_answer->setSingleShot(true);
        m_answer->setInterval(0);
        connect(m_answer, &QTimer::timeout, this, [this] { m_waiting = false; });
        m_open = new QTimer(this);
        m_open->setSingleShot(true);
        m_open->setInterval(0);
        connect(m_open, &QTimer::timeout, this, [this] {
            if (IsAsked("menu-page-timer") || IsAsked("menu-kept"))
                RunMenu();
            else
                RunDialog();
        });
    }

    // Starts the timer, which throws when the fault is asked for.
    void Tick(const char* fault)
    {
        m_tickFault = fault;
        m_tick->start();
    }

    QString GetPageName(const QString&) const override { return QStringLiteral("Messwerte"); }

    LRESULT OnTestLeave(WPARAM, LPARAM) override
    {
        Note(QStringLiteral("page test-leave"));
        ThrowIfAsked("test-leave");
        return qEnvironmentVariableIsSet("OSR_TEST_PAGE_REFUSES_LEAVE") ? 1 : 0;
    }
    LRESULT OnEnter(WPARAM, LPARAM) override
    {
        Note(QStringLiteral("page enter"));
        ThrowIfAsked("enter");
        if (IsAsked("nested-loop")) {
            RunOwnLoop();
            return 0;
        }
        // Not at once, so the timer is one Qt makes of its own, outside the page.
        if (IsAsked("dialog-single-shot"))
            QTimer::singleShot(1, this, [this] { RunDialog(); });
        else if (IsAsked("progress-single-shot") || IsAsked("pump-single-shot"))
            QTimer::singleShot(1, this, [this] { RunPump(); });
        else if (IsAsked("pump-own-timer"))
            QTimer::singleShot(1, this, [this] { RunPumpForOwnTimer(); });
        else if (IsAsked("menu-single-shot"))
            QTimer::singleShot(1, this, [this] { RunMenu(); });
        else if (IsAsked("block-read") || IsAsked("block-busy"))
            QTimer::singleShot(1, this, [] { Block(); });
        else if (IsAsked("dialog-page-timer") || IsAsked("dialog-own-timer") || IsAsked("message-box") ||
                 IsAsked("dialog-twice") || IsAsked("menu-page-timer") || IsAsked("menu-kept"))
            m_open->start();
        else
            Tick("timer");
        if (m_driver && m_driver->GetCommand(3, m_record))
            m_polling = m_driver->StartCyclic(&m_record, this);
        return 0;
    }
    LRESULT OnLeave(WPARAM, LPARAM) override
    {
        Note(QStringLiteral("page leave"));
        ThrowIfAsked("leave");
        StopPolling();
        return 0;
    }
    LRESULT setData() override
    {
        ThrowIfAsked("set-data");
        Note(QStringLiteral("page data ") + (m_database ? m_database->Revision() : QStringLiteral("-")));
        return 0;
    }
    LRESULT getData() override
    {
        ThrowIfAsked("get-data");
        return 0;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != HartMessages().timerDataAvailable)
            return CDialogPage::WindowProc(message, wParam, lParam);
        if (!m_driver)
            return 0;
        // The record is read behind the gate, so the next poll cannot write it meanwhile.
        float value = 0;
        m_driver->LockCyclic(TRUE);
        m_record.GetFloat(QStringLiteral("PV Value"), value);
        m_driver->LockCyclic(FALSE);
        m_value->setText(QStringLiteral("PV %1").arg(double(value), 0, 'f', 3));
        return 0;
    }

    void StopPolling()
    {
        if (m_polling && m_driver)
            m_driver->StopCyclic();
        m_polling = false;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ThrowIfAsked("paint");
        CDialogPage::paintEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        ThrowIfAsked("key");
        CDialogPage::keyPressEvent(event);
    }

private:
    // An event loop of the page's own, as a page that waits for something runs one, until the
    // page is hidden; its timer fires in it.
    void RunOwnLoop()
    {
        Note(QStringLiteral("page loop"));
        QEventLoop loop;
        const QPointer<CTestPollPage> self(this);
        QTimer idle;
        idle.setInterval(0);
        connect(&idle, &QTimer::timeout, &loop, [&] {
            if (!self || !self->isVisible())
                loop.quit();
        });
        Tick("nested-loop");
        idle.start();
        loop.exec();
        // The page goes on with its own objects, as code after a loop does.
        m_value->setText(QStringLiteral("PV -"));
        Note(QStringLiteral("page loop ended"));
    }

    // Work in steps that lets events through after each, under a window-modal progress window
    // whose value pumps them, or plainly; the page's timer throws at the fifth step. It goes on
    // until the page is hidden, then with its own objects, as code after such work does.
    void RunPump()
    {
        Note(QStringLiteral("page pump"));
        const bool withProgress = IsAsked("progress-single-shot");
        const char* fault = withProgress ? "progress-single-shot" : "pump-single-shot";
        std::unique_ptr<QProgressDialog> progress;
        if (withProgress) {
            progress = std::make_unique<QProgressDialog>(QStringLiteral("Messwerte werden gelesen"), QString(), 0,
                                                         kPumpSteps, this);
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
        }
        for (int step = 0; step < kPumpSteps && isVisible(); ++step) {
            if (step == kPumpFaultStep)
                Tick(fault);
            if (progress)
                progress->setValue(step);
            else
                QCoreApplication::processEvents();
        }
        progress.reset();
        m_value->setText(QStringLiteral("PV -"));
        Note(QStringLiteral("page pump ended"));
    }

    // Waits for a timer of the page's own as code that waits for an answer does, pumping events
    // without a loop of its own; the page's other timer throws meanwhile.
    void RunPumpForOwnTimer()
    {
        Note(QStringLiteral("page pump"));
        m_waiting = true;
        Tick("pump-own-timer");
        while (m_waiting)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        Note(QStringLiteral("page pump ended"));
    }

    // Code that waits for what never comes without letting any event through.
    static void Block()
    {
        Note(QStringLiteral("page blocked"));
        std::printf("TRANSMITTER-HART-TEST page blocked\n");
        std::fflush(stdout);
        if (IsAsked("block-read")) {
            int ends[2];
            if (::pipe(ends) == 0) {
                char byte = 0;
                [[maybe_unused]] const ssize_t read = ::read(ends[0], &byte, 1);
            }
        } else {
            volatile bool waiting = true;
            while (waiting) {
            }
        }
        Note(QStringLiteral("page block ended"));
    }

    // A context menu of the page's own; while it is open, the page's timer throws (with
    // menu-kept nothing throws). The page goes on with its own objects after it.
    void RunMenu()
    {
        Note(QStringLiteral("page menu"));
        QMenu menu(this);
        menu.addAction(QStringLiteral("Wert kopieren"));
        Tick(IsAsked("menu-page-timer") ? "menu-page-timer" : IsAsked("menu-kept") ? "nothing" : "menu-single-shot");
        menu.exec(mapToGlobal(QPoint(10, 10)));
        m_value->setText(QStringLiteral("PV -"));
        Note(QStringLiteral("page menu ended"));
    }

    // A modal dialog of the page's own (or a message box) that asks the user something; once
    // it is up, the page's timer or its own throws. The page goes on after it, as code after a
    // dialog does.
    void RunDialog()
    {
        Note(QStringLiteral("page dialog"));
        if (IsAsked("message-box")) {
            Tick("message-box");
            QMessageBox::information(this, QStringLiteral("Modul"), QStringLiteral("Frage des Moduls"));
        } else {
            QDialog dialog(this);
            dialog.setObjectName(QStringLiteral("pluginDialog"));
            dialog.setWindowTitle(QStringLiteral("Dialog des Moduls"));
            auto* layout = new QVBoxLayout(&dialog);
            layout->addWidget(new QLabel(QStringLiteral("Frage des Moduls"), &dialog));
            if (IsAsked("dialog-own-timer")) {
                auto* own = new QTimer(&dialog);
                own->setSingleShot(true);
                connect(own, &QTimer::timeout, &dialog, [] { ThrowIfAsked("dialog-own-timer"); });
                own->start(0);
            } else {
                Tick(IsAsked("dialog-single-shot") ? "dialog-single-shot"
                     : IsAsked("dialog-twice")     ? "dialog-twice"
                                                   : "dialog-page-timer");
            }
            dialog.exec();
        }
        if (IsAsked("dialog-twice"))
            QMessageBox::information(this, QStringLiteral("Modul"), QStringLiteral("Noch eine Frage des Moduls"));
        m_value->setText(QStringLiteral("PV -"));
        Note(QStringLiteral("page dialog ended"));
    }

    CHartDriver*& m_driver;
    const CDeviceDatabase* m_database;
    CHartCommand m_record;
    QLabel* m_value = nullptr;
    QTimer* m_tick = nullptr;
    QTimer* m_open = nullptr;
    // Fires once the tick has started it; the page's own pump waits for it.
    QTimer* m_answer = nullptr;
    bool m_waiting = false;
    const char* m_tickFault = "timer";
    bool m_polling = false;
};

class CTestHartModule final : public CTransmitterModule
{
public:
    CTestHartModule() { Note(QStringLiteral("module created")); }
    ~CTestHartModule() override
    {
        delete m_page.data();
        delete driver;
        Note(QStringLiteral("module destroyed"));
    }

    int CreatePages(QWidget* parent, int left, int top, int right, int bottom) override
    {
        Note(QStringLiteral("CreatePages %1 %2 %3 %4").arg(left).arg(top).arg(right).arg(bottom));
        ThrowIfAsked("CreatePages");
        parentWindow = parent;
        m_page = new CTestPollPage(driver, deviceDatabase, parent);
        m_page->setGeometry(left, top, right - left, bottom - top);
        m_page->hide();
        return 0;
    }
    void DestroyPages() override
    {
        Note(QStringLiteral("DestroyPages"));
        ThrowIfAsked("DestroyPages");
        if (m_page)
            m_page->StopPolling();
        delete m_page.data();
    }
    int GetPageCount() override
    {
        Note(QStringLiteral("GetPageCount"));
        ThrowIfAsked("GetPageCount");
        return qEnvironmentVariableIsSet("OSR_TEST_HART_PAGE_COUNT")
                   ? qEnvironmentVariableIntValue("OSR_TEST_HART_PAGE_COUNT")
                   : 1;
    }
    CDialogPage* GetPage(int index) override
    {
        Note(QStringLiteral("GetPage %1").arg(index));
        ThrowIfAsked("GetPage");
        return index == 0 ? m_page : nullptr;
    }
    int Connect(CHartPort* lent) override
    {
        Note(QStringLiteral("Connect"));
        ThrowIfAsked("Connect");
        port = lent;
        if (!driver) {
            driver = new CHartDriver(port, TRUE);
            driver->LoadDriverData(HartBasePath(), FALSE);
            driver->SetNotifySink(this);
        }
        return 0;
    }
    void Logout() override { Note(QStringLiteral("Logout")); }
    void ReadAll(QWidget*) override
    {
        Note(QStringLiteral("ReadAll"));
        ThrowIfAsked("ReadAll");
        if (!driver)
            return;
        std::vector<CHartCommand> records(kReadAllRecords);
        for (CHartCommand& record : records) {
            if (!driver->GetCommand(3, record))
                return;
        }
        for (CHartCommand& record : records)
            commandQueue.push_back(&record);
        m_reading = true;
        if (m_page && IsAsked("read-all-timer"))
            m_page->Tick("read-all-timer");
        const int failed = RunCommandQueue(TRUE);
        m_reading = false;
        commandQueue.clear();
        Note(QStringLiteral("ReadAll done, %1 failed").arg(failed));
    }
    void WriteAll(QWidget*) override
    {
        Note(QStringLiteral("WriteAll"));
        ThrowIfAsked("WriteAll");
    }
    void Log(const QString& text) override
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ThrowIfAsked("PollLog");
        else
            ThrowIfAsked(m_reading ? "read-all-log" : "Log");
        CTransmitterModule::Log(text);
    }
    QObject* ParentWindow() const override
    {
        ThrowIfAsked("ParentWindow");
        return CTransmitterModule::ParentWindow();
    }
    BOOL GetSupportedDeviceTypes(const std::uint8_t** types, int* count) override
    {
        Note(QStringLiteral("GetSupportedDeviceTypes"));
        ThrowIfAsked("GetSupportedDeviceTypes");
        m_types.clear();
        const QString listed = qEnvironmentVariableIsSet("OSR_TEST_HART_DEVICE_TYPES")
                                   ? qEnvironmentVariable("OSR_TEST_HART_DEVICE_TYPES")
                                   : QStringLiteral("230");
        for (const QString& type : listed.split(QLatin1Char(','), Qt::SkipEmptyParts))
            m_types.push_back(static_cast<std::uint8_t>(type.toInt()));
        if (types)
            *types = m_types.data();
        if (count)
            *count = static_cast<int>(m_types.size());
        return TRUE;
    }

private:
    QPointer<CTestPollPage> m_page;
    std::vector<std::uint8_t> m_types;
    bool m_reading = false;
};

class CTestHartExtension final : public CProgramExtension
{
public:
    const char* GetVersion(int) override { return "1.0.0.0"; }
    const char* GetInterfaceVersion(int) override { return "1"; }
    const char* GetIdentifier(int) override { return kIdentifier; }
    CTransmitterModule* CreateModule(int) override
    {
        Note(QStringLiteral("CreateModule"));
        ThrowIfAsked("CreateModule");
        auto* module = new CTestHartModule;
        module->SetOrderDocument(orderDocument);
        module->SetDeviceDatabase(deviceDatabase);
        module->SetSubstanceDatabase(substanceDatabase);
        return module;
    }
    void DestroyModule(CTransmitterModule* module) override
    {
        Note(QStringLiteral("DestroyModule"));
        ThrowIfAsked("DestroyModule");
        delete static_cast<CTestHartModule*>(module);
    }
};

} // namespace

extern "C" CProgramExtension* CreateExtension()
{
    Note(QStringLiteral("create"));
    return new CTestHartExtension;
}

extern "C" void DestroyExtension(CProgramExtension* extension)
{
    Note(QStringLiteral("destroy"));
    delete static_cast<CTestHartExtension*>(extension);
}
