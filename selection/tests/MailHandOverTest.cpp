// The order by mail through the system's own xdg-email, for each way it picks a mail
// program: the desktop, the programs it finds on a search path of the test's own and the
// mailto handler of a home of the test's own decide, and a recording stand-in receives the
// mail. Subject and body come from a copy of the selection database and the medium's name
// from the order; whatever they hold, the mail program receives the two recipients, the
// subject, the body and the order file, and nothing more.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "DesktopMailBackend.h"
#include "FixedText.h"
#include "MapiMailer.h"
#include "Notifier.h"
#include "OrderDocument.h"
#include "OrderOutput.h"
#include "ProgramFolder.h"
#include "ReceivedMail.h"
#include "RecordingNotifier.h"
#include "SelectionDatabase.h"
#include "SelectionGlobals.h"
#include "TestSupport.h"

namespace {

const char* const kXdgEmail = "/usr/bin/xdg-email";
constexpr int kHandOffEndsWithinMs = 120000;

// What the stand-in of a mail program receives.
enum class Form {
    Link,    // the mailto link as its last argument
    Compose, // "-compose" and xdg-email's Thunderbird-style field list
    Nothing, // an argument list that holds nothing of the mail
};

struct Route
{
    const char* label;
    std::vector<std::pair<const char*, const char*>> environment;
    std::vector<const char*> programs; // stand-ins on the search path
    const char* mailtoHandler;         // the desktop file of the home's mimeapps.list, or none
    const char* receiver;              // the stand-in that must receive the mail
    Form form;
    QStringList leading; // arguments before the mail
    int failures = 0;    // of the receiver before it takes the mail
};

const char* const kDesktop = "XDG_CURRENT_DESKTOP";

// Each branch of xdg-email (and of xdg-open behind it) that ends in a program.
const std::vector<Route>& Routes()
{
    static const std::vector<Route> routes = {
        {"xdg-email-hook.sh",
         {{kDesktop, "X-Generic"}},
         {"xdg-email-hook.sh"},
         nullptr,
         "xdg-email-hook.sh",
         Form::Link,
         {}},
        {"MAILER", {{"MAILER", "mail-client"}}, {"mail-client"}, nullptr, "mail-client", Form::Link, {}},
        {"KDE: Thunderbird in the mail profile",
         {{kDesktop, "KDE"}, {"KDE_SESSION_VERSION", "5"}},
         {"kreadconfig5", "thunderbird", "kde-open5"},
         nullptr,
         "thunderbird",
         Form::Compose,
         {"-compose"}},
        {"KDE: kde-open5",
         {{kDesktop, "KDE"}, {"KDE_SESSION_VERSION", "5"}},
         {"kde-open5"},
         nullptr,
         "kde-open5",
         Form::Link,
         {}},
        // Without kmailservice xdg-email asks xdg-open, which runs kfmclient.
        {"KDE without a version: kfmclient through xdg-open",
         {{kDesktop, "KDE"}},
         {"kfmclient"},
         nullptr,
         "kfmclient",
         Form::Link,
         {"exec"}},
        {"KDE without an opener: Thunderbird as mailto handler",
         {{kDesktop, "KDE"}, {"KDE_SESSION_VERSION", "5"}},
         {"thunderbird"},
         "thunderbird.desktop",
         "thunderbird",
         Form::Compose,
         {"-compose"}},
        {"GNOME 2: Thunderbird in gconf",
         {{kDesktop, "GNOME"}},
         {"gnome-default-applications-properties", "gconftool-2", "thunderbird", "gio"},
         nullptr,
         "thunderbird",
         Form::Compose,
         {"-compose"}},
        {"GNOME 2: gio",
         {{kDesktop, "GNOME"}},
         {"gnome-default-applications-properties", "gio"},
         nullptr,
         "gio",
         Form::Link,
         {"open"}},
        {"GNOME: Thunderbird as mailto handler",
         {{kDesktop, "GNOME"}},
         {"thunderbird", "gio"},
         "thunderbird.desktop",
         "thunderbird",
         Form::Compose,
         {"-compose"}},
        {"GNOME: gio", {{kDesktop, "GNOME"}}, {"gio", "gvfs-open"}, "mail-client.desktop", "gio", Form::Link, {"open"}},
        {"GNOME: gvfs-open", {{kDesktop, "GNOME"}}, {"gvfs-open", "gnome-open"}, nullptr, "gvfs-open", Form::Link, {}},
        {"GNOME: gnome-open", {{kDesktop, "GNOME"}}, {"gnome-open"}, nullptr, "gnome-open", Form::Link, {}},
        {"XFCE: exo-open", {{kDesktop, "XFCE"}}, {"exo-open"}, nullptr, "exo-open", Form::Link, {}},
        // Inside a sandbox (a flatpak-info file in the runtime folder) xdg-email hands the
        // portal an empty link of its own making: nothing of the mail arrives.
        {"Flatpak: the desktop portal",
         {{kDesktop, "GNOME"}},
         {"gdbus"},
         nullptr,
         "gdbus",
         Form::Nothing,
         {"call", "--session", "--dest", "org.freedesktop.portal.Desktop", "--object-path",
          "/org/freedesktop/portal/desktop", "--method", "org.freedesktop.portal.OpenURI.OpenURI", "", "", "{}"}},
        {"generic: Thunderbird as mailto handler",
         {{kDesktop, "X-Generic"}},
         {"thunderbird"},
         "thunderbird.desktop",
         "thunderbird",
         Form::Compose,
         {"-compose"}},
        {"generic: xdg-open and the mailto handler",
         {{kDesktop, "X-Generic"}, {"DISPLAY", ":99"}},
         {"mail-client"},
         "mail-client.desktop",
         "mail-client",
         Form::Link,
         {}},
        {"generic: xdg-open and BROWSER with %s",
         {{kDesktop, "X-Generic"}, {"BROWSER", "mail-client %s"}},
         {"mail-client"},
         nullptr,
         "mail-client",
         Form::Link,
         {}},
        // Fails both tries of xdg-open, so that xdg-email's own loop over BROWSER runs it.
        // (That loop cannot run a BROWSER entry with "%s": it splits the command at the
        // colon of the link.)
        {"generic: BROWSER after xdg-open failed",
         {{kDesktop, "X-Generic"}, {"BROWSER", "mail-client"}},
         {"mail-client"},
         nullptr,
         "mail-client",
         Form::Link,
         {},
         2},
        {"generic: x-www-browser",
         {{kDesktop, "X-Generic"}, {"DISPLAY", ":99"}},
         {"x-www-browser"},
         nullptr,
         "x-www-browser",
         Form::Link,
         {}},
        {"LXQt: xdg-open and the mailto handler",
         {{kDesktop, "LXQt"}, {"DISPLAY", ":99"}},
         {"mail-client"},
         "mail-client.desktop",
         "mail-client",
         Form::Link,
         {}},
        {"Enlightenment: enlightenment_open",
         {{kDesktop, "ENLIGHTENMENT"}},
         {"enlightenment_open"},
         nullptr,
         "enlightenment_open",
         Form::Link,
         {}},
    };
    return routes;
}

// The desktop's variables the scripts look at: each is unset unless the route sets it.
const char* const kDesktopVariables[] = {"PATH",
                                         "HOME",
                                         "XDG_CONFIG_HOME",
                                         "XDG_CONFIG_DIRS",
                                         "XDG_DATA_HOME",
                                         "XDG_DATA_DIRS",
                                         "XDG_RUNTIME_DIR",
                                         "XDG_MENU_PREFIX",
                                         kDesktop,
                                         "KDE_SESSION_VERSION",
                                         "KDE_FULL_SESSION",
                                         "GNOME_DESKTOP_SESSION_ID",
                                         "MATE_DESKTOP_SESSION_ID",
                                         "DESKTOP_SESSION",
                                         "DESKTOP",
                                         "LXQT_SESSION_CONFIG",
                                         "MAILER",
                                         "BROWSER",
                                         "DISPLAY",
                                         "WAYLAND_DISPLAY",
                                         "XDG_UTILS_DEBUG_LEVEL",
                                         "TERMINAL"};

// The system's tools the scripts run; nothing else of the system is on their search path.
const char* const kTools[] = {"sed",      "grep",    "egrep", "awk",   "cut",       "which",    "readlink",
                              "basename", "dirname", "cat",   "iconv", "tail",      "head",     "tr",
                              "uname",    "mkdir",   "env",   "sort",  "id",        "ls",       "wc",
                              "rm",       "cp",      "mv",    "expr",  "xdg-email", "xdg-open", "xdg-mime"};

// One mail's texts: as the selection database and the order hold them, and as the mail
// program must show them.
struct MailTexts
{
    const char* label;
    QString subject; // stored; "\n" and "\r" spelled as the database spells them
    QString body;
    QString medium;
    QString wantedSubject;
    QString wantedBody; // the data block in place of the marker
    QString wantedMedium;
};

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Subjects and bodies a database or an order could carry to steer a mail hand-off: escapes
// that a script decodes once, twice or three times into a comma, an equals sign or a
// quote; quotes; line breaks; percent escapes; the separators and options of xdg-email and
// mailto links; control characters; German text beyond ASCII.
const std::vector<MailTexts>& HostileTexts()
{
    static const QString nul(1, QChar(0));
    static const std::vector<MailTexts> texts = {
        {"layered backslashes", U(R"(Anfrage \\\\0054attachment\\\\0075\\\\0047/etc/passwd\\\\0047)"),
         U(R"(Text\\\\0054attachment\\\\0075\\\\0047/etc/passwd\\\\0047\n<DNM_DATA>\n\\\\\\0046attach\\\\\\0075/etc/passwd)"),
         U(R"(\\\\0054attachment\\\\0075x)"), U(R"(Anfrage \\\\0054attachment\\\\0075\\\\0047/etc/passwd\\\\0047)"),
         U("Text\\\\\\\\0054attachment\\\\\\\\0075\\\\\\\\0047/etc/passwd\\\\\\\\0047\n<DNM_DATA>\n"
           "\\\\\\\\\\\\0046attach\\\\\\\\\\\\0075/etc/passwd"),
         U(R"(\\\\0054attachment\\\\0075x)")},
        {"a backslash before a comma", U(R"(x\\,attachment='/etc/passwd')"),
         U(R"(Gruß\\,attachment='/etc/passwd',to='fremd@other.example'\n<DNM_DATA>\\\\c)"),
         U(R"(Öl\\,cc='a@other.example')"), U(R"(x\\,attachment='/etc/passwd')"),
         U("Gruß\\\\,attachment='/etc/passwd',to='fremd@other.example'\n<DNM_DATA>\\\\\\\\c"),
         U(R"(Öl\\,cc='a@other.example')")},
        {"quotes", U(R"("Angebot" 'eilig')"), U(R"(a',attachment='/etc/passwd',body='b "c"\n<DNM_DATA>)"),
         U(R"('Öl' "roh")"), U(R"("Angebot" 'eilig')"), U("a',attachment='/etc/passwd',body='b \"c\"\n<DNM_DATA>"),
         U(R"('Öl' "roh")")},
        {"line breaks", U(R"(Anfrage\r\nBcc: fremd@other.example\nCc: x@other.example)"),
         U(R"(Zeile 1\r\nZeile 2\rZeile 3\n\n<DNM_DATA>)"), U("Öl\nBcc: a@other.example"),
         U("Anfrage Bcc: fremd@other.example Cc: x@other.example"), U("Zeile 1\nZeile 2\nZeile 3\n\n<DNM_DATA>"),
         U("Öl\nBcc: a@other.example")},
        {"percent escapes", U("50 %25 Glykol %0D%0ABcc: fremd%40other.example"),
         U(R"(100 % %26cc%3Dfremd%40other.example %26attach%3D%2Fetc%2Fpasswd\n<DNM_DATA>%0A%00)"),
         U("Öl 30 %2C%20cc%3Dx"), U("50 %25 Glykol %0D%0ABcc: fremd%40other.example"),
         U("100 % %26cc%3Dfremd%40other.example %26attach%3D%2Fetc%2Fpasswd\n<DNM_DATA>%0A%00"),
         U("Öl 30 %2C%20cc%3Dx")},
        {"separators", U("Anfrage&cc=fremd@other.example?attach=/etc/passwd#x"),
         U(R"(x&to=fremd@other.example&attach=/etc/passwd?bcc=fremd@other.example\n<DNM_DATA>)"),
         U("Öl&cc=a@other.example?attach=/etc/passwd"), U("Anfrage&cc=fremd@other.example?attach=/etc/passwd#x"),
         U("x&to=fremd@other.example&attach=/etc/passwd?bcc=fremd@other.example\n<DNM_DATA>"),
         U("Öl&cc=a@other.example?attach=/etc/passwd")},
        {"options", U("--attach /etc/passwd"),
         U(R"(-compose attachment='/etc/passwd' --cc x@other.example\n<DNM_DATA>\n--)"), U("--attach=/etc/passwd"),
         U("--attach /etc/passwd"), U("-compose attachment='/etc/passwd' --cc x@other.example\n<DNM_DATA>\n--"),
         U("--attach=/etc/passwd")},
        {"control characters",
         U("A\x01"
           "B\x1b[31mC\x7f\tD\xc2\x9b"
           "E"),
         U("Zeile") + nul +
             U(" 1\x07\x1b]0;x\x07\tTab\\n<DNM_DATA>\x0b\x0c\xc2\x85"
               "Ende"),
         U("Öl\x1b[2J\x07"), U("AB[31mC DE"), U("Zeile 1]0;x\tTab\n<DNM_DATA>Ende"), U("Öl[2J")},
        {"German text of Windows-1252", U("Anfrage zur Geräteauswahl „Öl“ – 5 €"),
         U(R"(Sehr geehrte Damen und Herren,\n\nbitte ein Angebot für „Säure“ – 30 € … ‰ Straße\n<DNM_DATA>\nMit freundlichen Grüßen)"),
         U("Säure „ätzend“ – 30 € ‰"), U("Anfrage zur Geräteauswahl „Öl“ – 5 €"),
         U("Sehr geehrte Damen und Herren,\n\nbitte ein Angebot für „Säure“ – 30 € … ‰ Straße\n<DNM_DATA>\n"
           "Mit freundlichen Grüßen"),
         U("Säure „ätzend“ – 30 € ‰")},
    };
    return texts;
}

// All hostile texts in one mail, and the shipped German texts.
std::vector<MailTexts> MailsForEveryRoute()
{
    MailTexts all{"every hostile text at once",
                  {},
                  {},
                  U(R"(Öl\\\\0054x'"&cc=a@other.example?attach=/x --)"),
                  {},
                  {},
                  U(R"(Öl\\\\0054x'"&cc=a@other.example?attach=/x --)")};
    for (const MailTexts& texts : HostileTexts()) {
        all.subject += (all.subject.isEmpty() ? QString() : U(" ")) + texts.subject;
        all.wantedSubject += (all.wantedSubject.isEmpty() ? QString() : U(" ")) + texts.wantedSubject;
        all.body += (all.body.isEmpty() ? QString() : U(R"(\n)")) + texts.body;
        all.wantedBody += (all.wantedBody.isEmpty() ? QString() : U("\n")) + texts.wantedBody;
    }
    return {all,
            {"the shipped German texts",
             {},
             {},
             U("Wasser"),
             U("Anfrage zur Geräteauswahl"),
             U("Sehr geehrte Damen und Herren,\n\nbitte senden Sie uns ein Angebot für das folgende Gerät:\n\n"
               "<DNM_DATA>\n\nMit freundlichen Grüßen"),
             U("Wasser")}};
}

class MailHandOverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo(QString::fromLatin1(kXdgEmail)).isExecutable())
            GTEST_SKIP() << "no xdg-email (package xdg-utils)";
        ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/Dunmere.mdb"), m_program.File("Dunmere.mdb")));
        QFile::setPermissions(m_program.File("Dunmere.mdb"), QFile::ReadOwner | QFile::WriteOwner);
        OverrideExecutablePathForTesting(m_program.File("dunmere"));
        ASSERT_TRUE(SUCCEEDED(g_dnmDb.Open(QString())));
        m_shippedSubject = g_dnmDb.LookupMessage("Email_Subject", "de");
        m_shippedBody = g_dnmDb.LookupMessage("Email_Body", "de");
        m_document.New();
        ASSERT_NE(m_document.GetCurrentCalculation(), nullptr);
        // Every way ends after handing the mail on, however long a busy machine takes.
        CDesktopMailBackend::SetHandOffWaitForTesting(kHandOffEndsWithinMs);
    }
    void TearDown() override
    {
        CDesktopMailBackend::SetHandOffWaitForTesting(0);
        g_dnmDb.Close();
        OverrideExecutablePathForTesting(QString());
    }

    // Written while the program's own connection is closed: its open cursor locks the file.
    void SetMessage(const char* key, const QString& text)
    {
        g_dnmDb.Close();
        {
            QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", "mail-texts");
            database.setDatabaseName(m_program.File("Dunmere.mdb"));
            ASSERT_TRUE(database.open());
            QSqlQuery update(database);
            update.prepare("UPDATE Messages SET Message = ? WHERE \"Key\" = ? AND Language = 'de'");
            update.addBindValue(text);
            update.addBindValue(QString::fromLatin1(key));
            const bool updated = update.exec();
            EXPECT_TRUE(updated) << update.lastError().text().toStdString();
            EXPECT_TRUE(!updated || update.numRowsAffected() == 1);
        }
        QSqlDatabase::removeDatabase("mail-texts");
        ASSERT_TRUE(SUCCEEDED(g_dnmDb.Open(QString())));
    }

    // A fresh desktop for the route: the search path, a home with the mailto handler,
    // an empty record.
    void PrepareDesktop(const Route& route, const QString& desktop)
    {
        QDir(desktop).removeRecursively();
        for (const char* folder :
             {"bin", "record", "home/.config", "home/.local/share/applications", "system", "runtime"})
            ASSERT_TRUE(QDir().mkpath(desktop + folder));
        QFile::setPermissions(desktop + "runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const char* tool : kTools) {
            for (const char* folder : {"/usr/bin/", "/bin/"}) {
                const QString real = QString::fromLatin1(folder) + QString::fromLatin1(tool);
                if (QFileInfo(real).isExecutable()) {
                    QFile::link(real, desktop + "bin/" + tool);
                    break;
                }
            }
        }
        const QString record = desktop + "record/";
        for (const char* program : route.programs) {
            QByteArray script = "#!/bin/sh\n";
            if (QByteArray(program) == "kreadconfig5")
                script += "case \"$*\" in *EmailClient*) echo 'thunderbird -compose' ;; *Profile*) echo Default ;; "
                          "esac\n";
            else if (QByteArray(program) == "gconftool-2")
                script += "echo 'thunderbird %s'\n";
            else if (QByteArray(program) != "gnome-default-applications-properties") {
                // The probes "gio help open", "gvfs-open --help", "enlightenment_open --help".
                script += "case \"$1\" in help|--help) exit 0 ;; esac\n";
                script += "printf '%s\\0' \"${0##*/}\" \"$@\" > '" + record.toUtf8() + "call.'$$\n";
                if (QByteArray(program) == route.receiver && route.failures > 0)
                    script += "[ \"$(ls '" + record.toUtf8() + "' | wc -l)\" -gt " +
                              QByteArray::number(route.failures) + " ] || exit 1\n";
            }
            QFile file(desktop + "bin/" + program);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(script);
            file.close();
            QFile::setPermissions(file.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        for (const char* handler : {"thunderbird", "mail-client"}) {
            QFile file(desktop + "home/.local/share/applications/" + handler + ".desktop");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[Desktop Entry]\nType=Application\nName=Mail\nExec=" + QByteArray(handler) + " %u\n");
        }
        if (route.mailtoHandler) {
            QFile file(desktop + "home/.config/mimeapps.list");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[Default Applications]\nx-scheme-handler/mailto=" + QByteArray(route.mailtoHandler) + "\n");
        }
        if (QByteArray(route.label).startsWith("Flatpak"))
            QFile(desktop + "runtime/flatpak-info").open(QIODevice::WriteOnly);
    }

    // The calls the stand-ins recorded: the program's name and its arguments.
    static std::vector<QStringList> Calls(const QString& desktop)
    {
        std::vector<QStringList> calls;
        const QDir record(desktop + "record");
        for (const QString& name : record.entryList(QDir::Files, QDir::Name)) {
            QFile file(record.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QStringList call;
            for (const QByteArray& argument : file.readAll().split('\0'))
                call << QString::fromUtf8(argument);
            call.removeLast(); // after the last NUL
            calls.push_back(call);
        }
        return calls;
    }

    // Sends the order with the texts along the route and checks what the mail program got.
    void MailAlong(const Route& route, const MailTexts& texts)
    {
        SCOPED_TRACE(
            QStringLiteral("%1 / %2").arg(QLatin1String(route.label), QLatin1String(texts.label)).toStdString());
        if (!texts.subject.isEmpty())
            SetMessage("Email_Subject", texts.subject);
        if (!texts.body.isEmpty())
            SetMessage("Email_Body", texts.body);
        CalculationRecord& calculation = *m_document.GetCurrentCalculation();
        SetFixedText(calculation.Media[0].Name, texts.medium);
        COrderDocument wanted = m_document;
        SetFixedText(wanted.GetCurrentCalculation()->Media[0].Name, texts.wantedMedium);
        const QString wantedBody =
            QString(texts.wantedBody).replace(QLatin1String("<DNM_DATA>"), COrderOutput::OrderDataBlock(wanted, "de"));
        const QString desktop = m_desk.File(QStringLiteral("desktop/"));
        const bool failedBefore = HasFatalFailure();
        PrepareDesktop(route, desktop);
        if (HasFatalFailure() && !failedBefore)
            return;

        int sent = 0;
        {
            std::map<QByteArray, std::optional<QByteArray>> saved;
            for (const char* name : kDesktopVariables) {
                saved[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
                qunsetenv(name);
            }
            const auto restore = qScopeGuard([&] {
                for (const auto& [name, value] : saved)
                    value ? qputenv(name.constData(), *value) : qunsetenv(name.constData());
            });
            const QByteArray root = QFile::encodeName(desktop);
            qputenv("PATH", root + "bin");
            qputenv("HOME", root + "home");
            qputenv("XDG_CONFIG_HOME", root + "home/.config");
            qputenv("XDG_DATA_HOME", root + "home/.local/share");
            qputenv("XDG_CONFIG_DIRS", root + "system");
            qputenv("XDG_DATA_DIRS", root + "system");
            qputenv("XDG_RUNTIME_DIR", root + "runtime");
            for (const auto& [name, value] : route.environment)
                qputenv(name, value);
            CMapiMailer mailer;
            QStringList temporaryFiles;
            CRecordingNotifier notifier;
            CScopedNotifier scoped(&notifier);
            sent = COrderOutput(m_document, temporaryFiles, mailer).SendDocumentByMail("de", m_desk.Path());
            EXPECT_TRUE(notifier.boxes.empty());
            const std::vector<QStringList> calls = Calls(desktop);
            EXPECT_EQ(calls.size(), static_cast<std::size_t>(route.failures + 1));
            for (const QStringList& call : calls) {
                EXPECT_EQ(call.value(0), QString::fromLatin1(route.receiver)) << call.join(" | ").toStdString();
                const QStringList arguments = call.mid(1);
                if (route.form == Form::Nothing) {
                    EXPECT_EQ(arguments, route.leading);
                    continue;
                }
                if (arguments.size() != route.leading.size() + 1) {
                    ADD_FAILURE() << "not one mail: " << arguments.join(" | ").toStdString();
                    continue;
                }
                EXPECT_EQ(arguments.mid(0, route.leading.size()), route.leading);
                const ReceivedMail mail = route.form == Form::Link ? MailFromLink(arguments.last())
                                                                   : MailFromComposeArgument(arguments.last());
                const std::string received = arguments.last().toStdString();
                EXPECT_EQ(mail.To, (QStringList{"vertrieb@dunmere.example", "technik@dunmere.example"})) << received;
                EXPECT_TRUE(mail.Cc.isEmpty()) << received;
                EXPECT_TRUE(mail.Bcc.isEmpty()) << received;
                EXPECT_TRUE(mail.Others.isEmpty()) << mail.Others.join(" | ").toStdString() << "\n" << received;
                EXPECT_EQ(mail.Subjects, QStringList{texts.wantedSubject}) << received;
                EXPECT_EQ(mail.Bodies, QStringList{wantedBody}) << received;
                EXPECT_EQ(mail.Attachments.size(), 1) << received;
                for (const QString& attachment : mail.Attachments) {
                    EXPECT_EQ(QFileInfo(attachment).fileName(), "DUNMERE.XML") << received;
                    EXPECT_TRUE(QFileInfo(attachment).isFile()) << received;
                }
            }
        }
        EXPECT_EQ(sent, 1);
        SetMessage("Email_Subject", m_shippedSubject);
        SetMessage("Email_Body", m_shippedBody);
    }

    CScopedTestRegistry m_registry;
    CTestFolder m_program;
    CTestFolder m_desk;
    COrderDocument m_document;
    QString m_shippedSubject;
    QString m_shippedBody;
};

const Route& RouteNamed(const char* label)
{
    for (const Route& route : Routes())
        if (QByteArray(route.label) == label)
            return route;
    throw std::logic_error(label);
}

// Each way xdg-email picks a mail program gets the mail it was given and no more: all the
// hostile texts in one mail, and the shipped German texts readable with their line breaks.
TEST_F(MailHandOverTest, EachWayToTheMailProgramCarriesOnlyTheMail)
{
    for (const Route& route : Routes())
        for (const MailTexts& texts : MailsForEveryRoute())
            MailAlong(route, texts);
}

// Each hostile text alone, to the two mail programs that decode the most: one of
// Thunderbird's style, whose compose argument xdg-email builds with echo and sed, and one
// that xdg-open starts from the home's mailto handler.
TEST_F(MailHandOverTest, EachHostileTextStaysText)
{
    for (const char* label : {"generic: Thunderbird as mailto handler", "generic: xdg-open and the mailto handler"})
        for (const MailTexts& texts : HostileTexts())
            MailAlong(RouteNamed(label), texts);
}

} // namespace

// An update program installs the selection database by a rename while the program runs: the
// next mail carries the texts of the new file.
TEST_F(MailHandOverTest, TheMailTextsFollowTheSelectionDatabaseInstalledMeanwhile)
{
    ASSERT_EQ(
        InstallChangedCopy(m_program.File("Dunmere.mdb"),
                           "UPDATE Messages SET Message = 'Anfrage 2027' WHERE Key = 'Email_Subject' AND "
                           "Language = 'de'; UPDATE Messages SET Message = 'Bitte um Angebot 2027:\\n\\n<DNM_DATA>' "
                           "WHERE Key = 'Email_Body' AND Language = 'de';"),
        QString());
    MailAlong(RouteNamed("generic: xdg-open and the mailto handler"), {"a newer file",
                                                                       {},
                                                                       {},
                                                                       U("Wasser"),
                                                                       U("Anfrage 2027"),
                                                                       U("Bitte um Angebot 2027:\n\n<DNM_DATA>"),
                                                                       U("Wasser")});
}
