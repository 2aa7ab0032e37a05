#pragma once
// The calibration program with the N6 plug-in installed in its program folder, its code
// tables, string module and driver descriptions beside it, and hartsim answering on "COM 1"
// with the codes of the plug-in's access-code file: a test logs in at a level, shows a page
// from the transmitter page's tool bar and uses it as a person does.

#include <QAbstractButton>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QtEndian>
#include <functional>
#include <unistd.h>

#include "HartsimWindowFixture.h"
#include "N6App.h"
#include "N6Page.h"
#include "N6Transmitter.h"
#include "OrderDocument.h"
#include "TraceLog.h"

// The test folders lie in the build tree, on the file system of the built library, so the
// installed plug-in can be a second name of it. A test's child run keeps the folder there that
// its parent gave it, which the parent removes.
inline const bool kN6TestFoldersBesideTheBuild = [] {
    QDir().mkpath(QStringLiteral(N6_TEST_TMP_DIR));
    return qgetenv("TMPDIR").startsWith(N6_TEST_TMP_DIR "/") || qputenv("TMPDIR", N6_TEST_TMP_DIR);
}();

// The tool-bar buttons of the plug-in's pages, and the controls several tests use.
constexpr int kDeviceButton = 123, kOutputValuesButton = 125, kOutputLimitsButton = 126, kProcessConditionsButton = 127,
              kLinearizationButton = 128;
constexpr int kFloatMaterial = 1166, kWriteProtect = 1442, kPassword = 1304;
constexpr int kTag = 1380, kDate = 1142, kTemperatureUnit = 1395, kFullScale = 1335;
// Every command of the description that changes the device.
inline const std::initializer_list<int> kChangingCommands = {6,   17,  18,  34,  44,  53,  59,  135, 143, 145, 147,
                                                             150, 152, 154, 155, 157, 159, 164, 166, 201, 203};

class CN6PageFixture : public CHartsimWindowFixture
{
protected:
    // The codes the module logs in with; level 0 is four characters.
    static constexpr const char* kCodes = "Level0=ABCD\nLevel1=0x11223344\nLevel2=0x55667788\n";
    static constexpr std::uint32_t kLevel0Code = 0x44434241;
    static constexpr std::uint32_t kLevel1Code = 0x11223344;
    static constexpr std::uint32_t kLevel2Code = 0x55667788;

    void PrepareDevice() override
    {
        theN6App.SetLanguage(QStringLiteral("de"));
        ASSERT_NO_FATAL_FAILURE(InstallN6());
        simulator.LoadDescriptions(QStringLiteral(OSR_BIN_DIR "/HartN6.xml"), true);
        // The device knows the codes of kCodes; level 0's also logs out.
        simulator.SetAccessCode(CN6Transmitter::kLogoutProtection, kLevel0Code);
        simulator.SetAccessCode(0x7C, kLevel0Code);
        simulator.SetAccessCode(0x7D, kLevel1Code);
        simulator.SetAccessCode(0x7E, kLevel2Code);
        // A full scale as the device leaves the factory, so that its table of zeros reads back as it is.
        simulator.SetStoredValue(QStringLiteral("FS Calibration Value"), QByteArray::fromHex("42c80000"));
    }

    void TearDown() override
    {
        g_traceLog.Close();
        g_traceLog.SetLevel(LOGLEVEL_OFF);
        CHartsimWindowFixture::TearDown();
    }

    // The program loads the very library this test is linked with: the installed file is a
    // second name of it (a copy would be a second library with state of its own).
    void InstallN6()
    {
        const QString folder = ProgramFolder();
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("Extensions/")));
        const QString installed = folder + QStringLiteral("Extensions/libN6.so");
        QFile::remove(installed);
        m_sameLibrary = ::link(N6_EXTENSION_DIR "/libN6.so", QFile::encodeName(installed).constData()) == 0;
        if (!m_sameLibrary) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(N6_EXTENSION_DIR "/libN6.so"), installed));
        }
        ASSERT_NO_FATAL_FAILURE(WriteCodes(kCodes));
        // The string module and the code tables the pages fill their lists from.
        for (const QString& name : QDir(QStringLiteral(OSR_BIN_DIR)).entryList({QStringLiteral("N6_*")}, QDir::Files)) {
            QFile::remove(folder + name);
            ASSERT_TRUE(QFile::link(QStringLiteral(OSR_BIN_DIR "/") + name, folder + name)) << name.toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(InstallDescriptions({}));
    }
    void WriteCodes(const QByteArray& text)
    {
        const QString path = ProgramFolder() + QStringLiteral("Extensions/N6.cfg");
        QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    // The shipped "HartN6.xml" in the program folder, with each text replaced by its pair.
    void InstallDescriptions(const std::vector<std::pair<QString, QString>>& replacements)
    {
        QFile shipped(QStringLiteral(OSR_BIN_DIR "/HartN6.xml"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        QByteArray text = shipped.readAll();
        for (const auto& [from, to] : replacements) {
            ASSERT_TRUE(text.contains(from.toLatin1())) << from.toStdString();
            text.replace(from.toLatin1(), to.toLatin1());
        }
        QFile installed(ProgramFolder() + QStringLiteral("HartN6.xml"));
        ASSERT_TRUE(installed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        installed.write(text);
    }

    // Logs in at the level, opens the transmitter page and picks HART: the module connects,
    // with everything traced, so a test sees what the trace log could give away.
    void StartWithN6(int level)
    {
        ASSERT_TRUE(StartMainWindow());
        g_traceLog.SetLevel(LOGLEVEL_TRACE);
        g_traceLog.Open(QFile::encodeName(TraceLogPath()).constData());
        g_orderDocument.AccessLevel = level;
        ClickCommand(kShowTransmitter);
        PickHart();
        ASSERT_NE(Module(), nullptr);
    }
    // As StartWithN6, while no device answers: the module has no driver.
    void StartWithSilentDevice(int level)
    {
        CHartSimulator::Faults silent;
        silent.silent = true;
        simulator.SetFaults(silent);
        ASSERT_NO_FATAL_FAILURE(StartWithN6(level));
        ASSERT_EQ(Module()->driver, nullptr);
    }
    // Logs in at the level and shows the page of the role with its tool bar button.
    void StartWithPage(int level, N6PageRole role, int pageButton)
    {
        ASSERT_NO_FATAL_FAILURE(StartWithN6(level));
        ASSERT_NE(Module()->driver, nullptr);
        ClickToolBar(pageButton);
        m_page = Module()->Page(role);
        ASSERT_NE(m_page, nullptr);
        ASSERT_TRUE(m_page->isVisible());
    }
    // Switches to a page of the plug-in as its tool bar button does.
    template <typename T>
    T* ShowPage(N6PageRole role)
    {
        CN6Page* page = Module()->Page(role);
        EXPECT_NE(page, nullptr) << role;
        if (!page)
            return nullptr;
        ClickToolBar(page->GetPageInfo().commandId);
        return dynamic_cast<T*>(page);
    }

    // Acts in the progress window of the next run once that many of its records are done: the
    // user presses "Abbruch", or the device's end of the line goes.
    class CWhenDone : public QObject
    {
    public:
        CWhenDone(int records, std::function<void(QProgressDialog&)> action)
            : m_records(records), m_action(std::move(action))
        {
            qApp->installEventFilter(this);
        }
        ~CWhenDone() override { qApp->removeEventFilter(this); }
        bool done = false;

    protected:
        bool eventFilter(QObject* object, QEvent* event) override
        {
            auto* dialog = qobject_cast<QProgressDialog*>(object);
            if (!dialog || event->type() != QEvent::Show || done)
                return false;
            auto* bar = dialog->findChild<QProgressBar*>();
            if (!bar)
                return false;
            connect(bar, &QProgressBar::valueChanged, this, [this, dialog](int value) {
                if (done || value < m_records)
                    return;
                done = true;
                m_action(*dialog);
            });
            return false;
        }

    private:
        int m_records;
        std::function<void(QProgressDialog&)> m_action;
    };
    static void PressCancel(QProgressDialog& dialog)
    {
        QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
    }

    CN6Transmitter* Module() { return static_cast<CN6Transmitter*>(Protocol().Module()); }
    // The page StartWithPage showed.
    CN6Page& CurrentPage() { return *m_page; }
    template <typename T>
    T* Control(int id)
    {
        return Child<T>(m_page, id);
    }

    void ReadAll() { ClickToolBar(CPageTransmitter::ID_READ_ALL); }
    void WriteAll() { ClickToolBar(CPageTransmitter::ID_WRITE_ALL); }
    static void Click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ProcessEvents();
    }
    // The boxes shown since the last call.
    std::vector<std::string> TakeBoxTexts()
    {
        std::vector<std::string> texts;
        for (const QString& text : m_notifier.Texts())
            texts.push_back(text.toStdString());
        m_notifier.boxes.clear();
        return texts;
    }

    QString TraceLogPath() const { return ProgramFolder() + QStringLiteral("trace.log"); }
    QString HartLog() const
    {
        QFile log(ProgramFolder() + QStringLiteral("Hart.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()) : QString();
    }
    // A mark in "Hart.log" (its size) and what was logged after it.
    qsizetype LogMark() const { return HartLog().size(); }
    QString HartLogSince(qsizetype mark) const { return HartLog().mid(mark); }
    // How often a command went out (its request lines in "Hart.log"), in all or since the mark.
    int Sent(int command) const { return SentSince(0, command); }
    int SentSince(qsizetype mark, int command) const
    {
        return static_cast<int>(
            HartLogSince(mark).count(QStringLiteral("Command %1").arg(command, 3, 10, QLatin1Char('0'))));
    }

    // Waits until the poll of the page shown has gone out a number of times more.
    void WaitForPolls(int count)
    {
        const qsizetype mark = LogMark();
        EXPECT_TRUE(QTest::qWaitFor([&] { return SentSince(mark, 3) >= count; }, 30000)) << count;
    }
    // The lines of a file in the program folder (a recording).
    QStringList FileLines(const QString& name) const
    {
        QFile file(ProgramFolder() + name);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void WaitForLines(const QString& name, int count)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return FileLines(name).size() >= count; }, 30000)) << count;
    }

    static QByteArray FloatBytes(float value)
    {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    }
    // A float field the device holds (of the row of a table), or -999 when it holds none.
    float StoredFloat(const QString& field, int row = -1)
    {
        const QByteArray bytes = simulator.StoredValue(field, row);
        EXPECT_EQ(bytes.size(), 4) << field.toStdString() << " " << row;
        return bytes.size() == 4 ? qFromBigEndian<float>(bytes.constData()) : -999.0f;
    }

    CN6Page* m_page = nullptr;
    bool m_sameLibrary = false;
};
