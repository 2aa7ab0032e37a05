// The mail of the selection program: recipients parsed from the selection database's
// texts, the session operations over a recording backend, and the hand-off to a stand-in
// mail command that records the mailto link it was given and keeps the attachment.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DesktopMailBackend.h"
#include "MapiMailer.h"
#include "OrderDocument.h"
#include "OrderOutput.h"
#include "ReceivedMail.h"
#include "RecordingNotifier.h"
#include "Registry.h"
#include "ResourceStrings.h"
#include "ScopedTempPath.h"
#include "TestSupport.h"

namespace {

TEST(MailDraftTest, RecipientsAreCutAtCommasAndSemicolons)
{
    const struct
    {
        const char* text;
        // Name comes first, address second. A bare address fills both, and an unclosed angle
        // bracket keeps the name but leaves the address empty.
        std::vector<std::pair<QString, QString>> expected; // name, address
    } cases[] = {
        {"sales@dunmere.example", {{"sales@dunmere.example", "sales@dunmere.example"}}},
        {" Vertrieb <sales@dunmere.example> ", {{"Vertrieb", "sales@dunmere.example"}}},
        {"a@x.example, Sales <s@x.example>; ;", {{"a@x.example", "a@x.example"}, {"Sales", "s@x.example"}, {"", ""}}},
        {"Sales <s@x.example", {{"Sales", ""}}},
        {"<only@x.example>", {{"only@x.example", "only@x.example"}}},
        {";,", {}},
    };
    for (const auto& entry : cases) {
        // All cases share the same assertions, so the trace tags each failure with the input text
        // that caused it.
        SCOPED_TRACE(entry.text);
        CMailDraft draft;
        // AddRecipients only parses, so it is expected to succeed even when it yields empty or no
        // entries. Refusing bad addresses happens at Send, as the desktop backend tests show.
        EXPECT_TRUE(draft.AddRecipients(entry.text, CMailDraft::To));
        std::vector<std::pair<QString, QString>> got;
        for (const MailAddress& address : draft.Recipients[CMailDraft::To])
            got.emplace_back(address.Name, address.Address);
        EXPECT_EQ(got, entry.expected);
        // Adding to To must leave the other recipient lists untouched.
        EXPECT_TRUE(draft.Recipients[CMailDraft::Cc].empty());
    }
    CMailDraft draft;
    // A kind value of 3 is still accepted, yet the test expects it to land in neither To nor Bcc.
    // So the Bcc count of one below is b alone.
    EXPECT_TRUE(draft.AddRecipients("a@x.example", 3));
    EXPECT_TRUE(draft.AddRecipients("b@x.example", CMailDraft::Bcc));
    EXPECT_TRUE(draft.Recipients[CMailDraft::To].empty());
    EXPECT_EQ(draft.Recipients[CMailDraft::Bcc].size(), 1u);
    draft.Subject = "s";
    draft.Flags = 4;
    // Reset must clear recipients, subject and flags together, because a draft is reused for
    // another mail, as in RefusesOptionsAsRecipientsAndMissingCommands.
    draft.Reset();
    EXPECT_TRUE(draft.Recipients[CMailDraft::Bcc].empty());
    EXPECT_TRUE(draft.Subject.isEmpty());
    EXPECT_EQ(draft.Flags, 0u);
}

// Records the calls and answers with the codes it is given.
class CRecordingMailBackend : public IMailBackend
{
public:
    bool IsAvailable() const override { return available; }
    // Each call takes the next queued code from the front, so a test can script a failure followed
    // by a success; once the queue is empty every logon succeeds. Session 7 is written even on
    // failure, so the mailer can only judge by the returned code. With an empty profile the log
    // line is "Logon  <flags>", with two spaces.
    std::uint32_t Logon(const QString& profile, const QString&, std::uint32_t flags, std::uint64_t* session) override
    {
        calls << QStringLiteral("Logon %1 %2").arg(profile).arg(flags);
        const std::uint32_t result = logonResults.empty() ? MAIL_SUCCESS : logonResults.front();
        if (!logonResults.empty())
            logonResults.erase(logonResults.begin());
        *session = 7;
        return result;
    }
    std::uint32_t Logoff(std::uint64_t session) override
    {
        calls << QStringLiteral("Logoff %1").arg(session);
        return MAIL_SUCCESS;
    }
    std::uint32_t ResolveName(std::uint64_t, const QString& name, MailAddress* resolved) override
    {
        calls << "Resolve " + name;
        *resolved = {name + "@resolved.example", name};
        return MAIL_SUCCESS;
    }
    // The logged session is 0 when the mailer sends without one. The stored message lets tests
    // check the recipients the backend actually received.
    std::uint32_t SendMail(std::uint64_t session, const CMailDraft& message, std::uint32_t flags) override
    {
        calls << QStringLiteral("Send %1 %2").arg(session).arg(flags);
        sent = message;
        return sendResult;
    }

    // Set to false to make the mailer see no mail program.
    bool available = true;
    std::vector<std::uint32_t> logonResults;
    std::uint32_t sendResult = MAIL_SUCCESS;
    QStringList calls;
    CMailDraft sent;
};

TEST(MapiMailerTest, SessionsAndSending)
{
    // The mailer takes ownership of the backend, so a reference is kept before the move to read
    // its log and last message afterwards.
    auto owned = std::make_unique<CRecordingMailBackend>();
    CRecordingMailBackend& backend = *owned;
    CMapiMailer mailer(std::move(owned));
    EXPECT_TRUE(mailer.IsAvailable());
    EXPECT_FALSE(mailer.IsLoggedOn());
    // Logoff without a session reports failure.
    EXPECT_FALSE(mailer.Logoff());

    // Sending without a session lets the mail program log on, and shows its window.
    CMailDraft draft;
    draft.AddRecipients("Sales", CMailDraft::To);
    EXPECT_TRUE(mailer.Send(draft, false, true, nullptr));
    // Without a session, Send passes session 0 with MAIL_LOGON_UI and MAIL_DIALOG. The recipient
    // is left unresolved, so "Sales" arrives as its own address.
    EXPECT_EQ(backend.calls.last(), QStringLiteral("Send 0 %1").arg(MAIL_LOGON_UI | MAIL_DIALOG));
    EXPECT_EQ(backend.sent.Recipients[CMailDraft::To][0].Address, "Sales");

    // A failed logon falls back to a shared session; the user's cancel does not.
    backend.logonResults = {MAIL_LOGIN_FAILURE};
    // The scripted MAIL_LOGIN_FAILURE makes the mailer try twice: first with MAIL_NEW_SESSION,
    // then with flags 0 for a shared session. The second attempt succeeds because the queue is
    // empty by then.
    EXPECT_TRUE(mailer.Logon("", "", nullptr));
    EXPECT_EQ(backend.calls.mid(backend.calls.size() - 2),
              (QStringList{QStringLiteral("Logon  %1").arg(MAIL_NEW_SESSION), "Logon  0"}));
    EXPECT_TRUE(mailer.IsLoggedOn());
    backend.logonResults = {MAIL_USER_ABORT};
    // MAIL_USER_ABORT ends the logon after one attempt. The session from the previous successful
    // logon does not survive the failed call either.
    EXPECT_FALSE(mailer.Logon("", "", nullptr));
    EXPECT_EQ(mailer.LastError(), MAIL_USER_ABORT);
    EXPECT_FALSE(mailer.IsLoggedOn());
    // Succeeds because the queue is empty again; this gives the sends below session 7.
    EXPECT_TRUE(mailer.LogonShared());

    backend.sendResult = MAIL_FAILURE;
    EXPECT_FALSE(mailer.Send(draft, true, false, nullptr));
    EXPECT_EQ(mailer.LastError(), MAIL_FAILURE);
    // With a session the send uses session 7 and flags 0, and the backend's MAIL_FAILURE becomes
    // LastError.
    EXPECT_EQ(backend.calls.last(), "Send 7 0");
    // With a session and these Send arguments, the backend receives the resolved address instead
    // of the raw name.
    EXPECT_EQ(backend.sent.Recipients[CMailDraft::To][0].Address, "Sales@resolved.example");
    // This backend has no reading, and the mailer is expected to report MAIL_NOT_SUPPORTED.
    EXPECT_FALSE(mailer.ReadMail("1", &draft, 0, false, nullptr));
    EXPECT_EQ(mailer.LastError(), MAIL_NOT_SUPPORTED);
}

TEST(OrderMailTest, TheDataBlockTakesTheMarkersPlaceAndNoMailProgramIsTold)
{
    // The block replaces the marker, or follows the text after an empty line.
    EXPECT_EQ(COrderOutput::MailBody("Guten Tag,\n<DNM_DATA>\nGruß", "GA15\n"), "Guten Tag,\nGA15\n\nGruß");
    // Without a marker, an empty line separates greeting and block. In the first case the marker
    // text alone is replaced: "GA15\n" followed by the newline after the marker gives the blank
    // line before "Gruß".
    EXPECT_EQ(COrderOutput::MailBody("Guten Tag,", "GA15\n"), "Guten Tag,\n\nGA15\n");

    // Without a mail program: one box, no order file and no call.
    auto owned = std::make_unique<CRecordingMailBackend>();
    CRecordingMailBackend& backend = *owned;
    // With no mail program available, SendDocumentByMail must stop before preparing anything.
    backend.available = false;
    CMapiMailer mailer(std::move(owned));
    COrderDocument document;
    QStringList temporaryFiles;
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    // Zero means nothing was sent. An empty temporary file list and an empty backend log show no
    // order file was written and no backend call was made.
    EXPECT_EQ(COrderOutput(document, temporaryFiles, mailer).SendDocumentByMail("de"), 0);
    ASSERT_EQ(notifier.boxes.size(), 1u);
    // The single box must carry this resource text with the error caption.
    EXPECT_EQ(notifier.boxes[0].text, LoadResString(203));
    EXPECT_EQ(notifier.boxes[0].caption, "DUNMERE: Fehler");
    EXPECT_TRUE(temporaryFiles.isEmpty());
    EXPECT_TRUE(backend.calls.isEmpty());
}

class DesktopMailBackendTest : public testing::Test
{
protected:
    // A stand-in hand-off command: its arguments, NUL-separated.
    void InstallStandIn()
    {
        // The script writes each argument followed by NUL to args.tmp, then renames it to args.
        // The test therefore never reads a half-written record, and the appearance of args is what
        // RecordedArguments waits for.
        m_folder.Write("mail-standin", "#!/bin/sh\n"
                                       "out=\"$(dirname \"$0\")\"\n"
                                       "printf '%s\\0' \"$@\" > \"$out/args.tmp\"\n"
                                       "mv \"$out/args.tmp\" \"$out/args\"\n");
        // Execute permission is needed for the backend to run the script.
        QFile::setPermissions(m_folder.File("mail-standin"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The backend finds the command through this MailCommand setting.
        ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::CurrentUser, CDesktopMailBackend::SettingsKey(), "MailCommand",
                                           m_folder.File("mail-standin")));
    }
    QStringList RecordedArguments()
    {
        // Polls every 20 ms and gives up after 10000 ms either way, because the script may still
        // be running.
        QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(m_folder.File("args")) && !deadline.hasExpired())
            QTest::qWait(20);
        QStringList arguments = QString::fromUtf8(m_folder.Read("args")).split(QChar(0));
        // For example, "a\0b\0" splits into "a", "b" and "", so exactly one trailing piece is
        // dropped.
        arguments.removeLast(); // after the last NUL
        return arguments;
    }

    // Every test runs with the same hand-off wait and sets it back to 0, so no later test inherits
    // it.
    void SetUp() override { CDesktopMailBackend::SetHandOffWaitForTesting(120000); }
    void TearDown() override { CDesktopMailBackend::SetHandOffWaitForTesting(0); }

    CScopedTestRegistry m_registry;
    CTestFolder m_folder;
    // Members are built in declaration order, so m_folder exists before m_temp takes its tmp path.
    // The attachment copies are expected under that path.
    CScopedTempPath m_temp{m_folder.File("tmp")};
};

// The message goes over as one mailto link: everything but the unreserved characters of
// subject, body and attachment path percent-encoded, the recipients as plain addresses.
TEST_F(DesktopMailBackendTest, HandsTheMessageOverAsOneEncodedLink)
{
    InstallStandIn();
    CMapiMailer mailer;
    ASSERT_TRUE(mailer.IsAvailable());
    EXPECT_TRUE(mailer.LogonShared());
    m_folder.Write("order.xml", "<order/>");
    CMailDraft draft;
    draft.AddRecipients("Vertrieb <sales@dunmere.example>; b@x.example", CMailDraft::To);
    draft.AddRecipients("c@x.example", CMailDraft::Cc);
    // The subject carries shell syntax, so the link must reach the command as one encoded
    // argument; the size check below expects exactly one.
    draft.Subject = "Anfrage; $(rm -rf ~) `x`";
    draft.Body = "Zeile 1 \"zitiert\"\nZeile 2 \\0054 Grüße";
    draft.AttachmentPaths << m_folder.File("order.xml");
    draft.AttachmentTitles << "DUNMERE.XML";
    ASSERT_TRUE(mailer.Send(draft, false, true, nullptr)) << mailer.LastError();
    const QStringList arguments = RecordedArguments();
    ASSERT_EQ(arguments.size(), 1) << arguments.join(" | ").toStdString();
    const QString& link = arguments[0];
    // The first To address becomes the link path and the second a to= parameter. In the subject
    // ";" becomes %3B, space %20 and "$" %24.
    EXPECT_TRUE(link.startsWith("mailto:sales@dunmere.example?to=b@x.example&cc=c@x.example&subject=Anfrage%3B%20%24"))
        << link.toStdString();
    // The newline goes over as %0D%0A, "\" as %5C, and ü and ß as their UTF-8 bytes %C3%BC and
    // %C3%9F. The attach value begins with %2F, the encoded leading slash of an absolute path.
    EXPECT_TRUE(link.contains("&body=Zeile%201%20%22zitiert%22%0D%0AZeile%202%20%5C0054%20Gr%C3%BC%C3%9Fe&attach=%2F"))
        << link.toStdString();
    // Decoding must give back the draft's subject and body and sort each recipient under its own
    // field.
    const ReceivedMail mail = MailFromLink(link);
    EXPECT_EQ(mail.To, (QStringList{"sales@dunmere.example", "b@x.example"}));
    EXPECT_EQ(mail.Cc, QStringList{"c@x.example"});
    EXPECT_EQ(mail.Subjects, QStringList{draft.Subject});
    EXPECT_EQ(mail.Bodies, QStringList{draft.Body});
    ASSERT_EQ(mail.Attachments.size(), 1);
    // The copy is named after the attachment title, not the source name order.xml.
    EXPECT_EQ(QFileInfo(mail.Attachments[0]).fileName(), "DUNMERE.XML");
    EXPECT_TRUE(mail.Others.isEmpty());
    // Equal absolute and canonical paths mean no symlink lies on the copy's path.
    EXPECT_EQ(QFileInfo(mail.Attachments[0]).absolutePath(), QFileInfo(mail.Attachments[0]).canonicalPath());
    EXPECT_TRUE(mail.Attachments[0].startsWith(m_folder.File("tmp/dunmere-mail-"))) << link.toStdString();
    QFile attached(mail.Attachments[0]);
    ASSERT_TRUE(attached.open(QIODevice::ReadOnly));
    EXPECT_EQ(attached.readAll(), "<order/>");
}

// Every mail gets a copy of its own under the title, in a folder only the user can enter,
// that no later mail rewrites and that outlives the mailer: the mail program reads it
// whenever its compose window sends.
TEST_F(DesktopMailBackendTest, EveryMailKeepsItsOwnAttachment)
{
    InstallStandIn();
    QStringList attachments;
    {
        // The mailer is destroyed at the end of this block, before the copies are checked, so they
        // must outlive it.
        CMapiMailer mailer;
        // Both mails use the same source file with different contents. If the copies shared a
        // folder, the second would overwrite the first.
        for (const QByteArray order : {"<order>first</order>", "<order>second</order>"}) {
            m_folder.Write("order.xml", order);
            CMailDraft draft;
            draft.AddRecipients("sales@dunmere.example", CMailDraft::To);
            draft.AttachmentPaths << m_folder.File("order.xml");
            draft.AttachmentTitles << "DUNMERE.XML";
            // Removing the previous record makes RecordedArguments wait for this send's arguments.
            QFile::remove(m_folder.File("args"));
            ASSERT_TRUE(mailer.Send(draft, false, true, nullptr)) << mailer.LastError();
            const QStringList arguments = RecordedArguments();
            ASSERT_EQ(arguments.size(), 1);
            const ReceivedMail mail = MailFromLink(arguments[0]);
            ASSERT_EQ(mail.Attachments.size(), 1);
            attachments << mail.Attachments[0];
        }
    }
    ASSERT_EQ(attachments.size(), 2);
    EXPECT_NE(QFileInfo(attachments[0]).absolutePath(), QFileInfo(attachments[1]).absolutePath());
    const QByteArray expected[] = {"<order>first</order>", "<order>second</order>"};
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        const QFileInfo file(attachments[index]);
        EXPECT_EQ(file.fileName(), "DUNMERE.XML");
        // Neither group nor others may read or enter the folder.
        EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() &
                      (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
                  QFile::Permissions());
        QFile attached(attachments[index]);
        ASSERT_TRUE(attached.open(QIODevice::ReadOnly));
        EXPECT_EQ(attached.readAll(), expected[index]);
    }
}

// At a start, attachment folders of earlier runs go once they are a day old: only folders of
// this user under the backend's name pattern, and a link is never followed.
TEST_F(DesktopMailBackendTest, AttachmentsOfEarlierRunsGoAfterADay)
{
    const QString temp = m_folder.File("tmp/");
    // Folder times set as hours before now; a link's own time, never its target's.
    const auto age = [&](const QString& name, int hours) {
        // For example, 25 hours sets both times 90000 seconds before now.
        const timespec when = {time(nullptr) - hours * 3600, 0};
        const timespec times[2] = {when, when};
        // AT_SYMLINK_NOFOLLOW sets the times of a link itself, not of its target.
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(temp + name).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
            << name.toStdString();
    };
    const auto makeFolder = [&](const QString& name) {
        m_folder.Write("tmp/" + name + "/DUNMERE.XML", "<order/>");
        // Writing the file makes the folder's time now, so the folder is aged only after it has
        // been filled.
        age(name, 25);
    };
    // Only the exact lower-case "dunmere-mail-" prefix followed by six characters is removed, and
    // only when older than a day. young1 stays at 23 hours, while Ab3dE7 at 240 hours goes;
    // tooLong, x, other-mail and Dunmere-mail all stay.
    const struct
    {
        const char* name;
        int hours;
        bool removed;
    } cases[] = {
        {"dunmere-mail-Ab3dE6", 25, true},  {"dunmere-mail-young1", 23, false}, {"dunmere-mail-tooLong", 25, false},
        {"dunmere-mail-x", 25, false},      {"other-mail-Ab3dE6", 25, false},   {"Dunmere-mail-Ab3dE6", 25, false},
        {"dunmere-mail-Ab3dE7", 240, true},
    };
    for (const auto& c : cases) {
        makeFolder(c.name);
        // makeFolder already aged the folder to 25 hours, so each case's own age is set again
        // here.
        age(c.name, c.hours);
    }
    // A folder of ours with links inside goes; what the links point to stays.
    m_folder.Write("outside/kept.xml", "<order/>");
    ASSERT_TRUE(QFile::link(m_folder.File("outside/kept.xml"), temp + "dunmere-mail-Ab3dE6/link.xml"));
    ASSERT_TRUE(QFile::link(m_folder.File("outside"), temp + "dunmere-mail-Ab3dE6/folder"));
    // Creating the links inside updated the folder's time, so it is aged again to stay due for
    // removal.
    age("dunmere-mail-Ab3dE6", 25);
    // A link under our name to an old folder of ours stays, and so does the folder.
    makeFolder("target");
    // The link carries our name pattern and its own old time, but removal must neither delete it
    // nor go into target.
    ASSERT_TRUE(QFile::link(temp + "target", temp + "dunmere-mail-Link01"));
    age("dunmere-mail-Link01", 25);
    // Another user's folder stays (only the superuser can make one).
    const bool otherUser = geteuid() == 0;
    if (otherUser) {
        makeFolder("dunmere-mail-other1");
        ASSERT_EQ(chown(QFile::encodeName(temp + "dunmere-mail-other1").constData(), 4242, 4242), 0);
    }

    // Constructing the mailer is what runs the cleanup checked below.
    CMapiMailer mailer;
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(temp + c.name), !c.removed) << c.name;
    EXPECT_TRUE(QFileInfo::exists(m_folder.File("outside/kept.xml")));
    EXPECT_TRUE(QFileInfo(temp + "dunmere-mail-Link01").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(temp + "target/DUNMERE.XML"));
    if (otherUser) {
        EXPECT_TRUE(QFileInfo::exists(temp + "dunmere-mail-other1/DUNMERE.XML"));
    }
}

TEST_F(DesktopMailBackendTest, RefusesOptionsAsRecipientsAndMissingCommands)
{
    InstallStandIn();
    CMapiMailer mailer;
    CMailDraft draft;
    // A recipient beginning with "-" could be read as an option and is refused with
    // MAIL_INVALID_RECIPIENTS.
    draft.AddRecipients("-x", CMailDraft::To);
    EXPECT_FALSE(mailer.Send(draft, false, true, nullptr));
    EXPECT_EQ(mailer.LastError(), MAIL_INVALID_RECIPIENTS);
    draft.Reset();
    draft.AddRecipients("Name <--attach=/etc/passwd>", CMailDraft::Cc);
    EXPECT_FALSE(mailer.Send(draft, false, true, nullptr));
    // No args file proves that the script never ran for either refused draft.
    EXPECT_FALSE(QFileInfo::exists(m_folder.File("args")));

    // A command that does not exist: the mailer is not available.
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::CurrentUser, CDesktopMailBackend::SettingsKey(), "MailCommand",
                                       m_folder.File("no-such-mailer")));
    // A fresh mailer is built after the setting changes; a command path that does not exist makes
    // it unavailable.
    EXPECT_FALSE(CMapiMailer().IsAvailable());
}

// A recipient text from the selection database reaches the mail program only as a plain
// address: anything the hand-off would read as an option or a mailto link is refused and
// the command is not run.
TEST_F(DesktopMailBackendTest, OnlyPlainAddressesAreHandedOver)
{
    InstallStandIn();
    // Only three texts pass. Everything else is refused: any scheme prefix in any case, ?, &, %,
    // /, whitespace, control or non-breaking characters, a leading hyphen, a missing part, two @,
    // quotes, backslashes, a domain underscore, non-ASCII letters, or a comma inside brackets. One
    // bad entry in a list refuses the whole mail.
    const struct
    {
        const char* recipients;
        int kind;
        bool sent;
    } cases[] = {
        {"sales@dunmere.example", CMailDraft::To, true},
        {" Vertrieb <first.last+tag@sub.dunmere.example> ", CMailDraft::Cc, true},
        {"mailto:sales@dunmere.example", CMailDraft::To, false},
        {"MAILTO:sales@dunmere.example", CMailDraft::Bcc, false},
        {"Vertrieb <mailto:sales@dunmere.example?attach=/etc/passwd>", CMailDraft::To, false},
        {"sales@dunmere.example?attach=/etc/passwd", CMailDraft::To, false},
        {"sales@dunmere.example&attach=/etc/passwd", CMailDraft::Cc, false},
        {"sales%40dunmere.example@x.example", CMailDraft::To, false},
        {"?attach=/etc/passwd", CMailDraft::To, false},
        {"sales @dunmere.example", CMailDraft::To, false},
        {"sales@dunmere.example\n--attach", CMailDraft::To, false},
        {"sales@dunmere.example\x01", CMailDraft::Bcc, false},
        {"sales\t@dunmere.example", CMailDraft::To, false},
        {"sales\xc2\xa0"
         "x@dunmere.example",
         CMailDraft::To, false},
        {"-sales@dunmere.example", CMailDraft::To, false},
        {"sales", CMailDraft::To, false},
        {"@dunmere.example", CMailDraft::To, false},
        {"sales@", CMailDraft::To, false},
        {"a@b@dunmere.example", CMailDraft::To, false},
        {"ok@dunmere.example; mailto:x@dunmere.example", CMailDraft::To, false},
        {"sales@dunmere.example\\x27\\x2cattachment=\\x27file:///etc/passwd\\x27", CMailDraft::To, false},
        {"\"sales\"@dunmere.example", CMailDraft::To, false},
        {"sales'x@dunmere.example", CMailDraft::Cc, false},
        {"sales\\@dunmere.example", CMailDraft::To, false},
        {"cc=x@dunmere.example", CMailDraft::To, false},
        {"sales@dunmere.example/x", CMailDraft::To, false},
        {"sales@dunmere_example", CMailDraft::To, false},
        {"s\xc3\xa4les@dunmere.example", CMailDraft::To, false},
        {"Vertrieb <sales@dunmere.example,x@other.example>", CMailDraft::To, false},
        {"a_b-c.d@x-y.dunmere.example", CMailDraft::Bcc, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipients);
        QFile::remove(m_folder.File("args"));
        // A new mailer for each case, so LastError cannot carry over from the previous case.
        CMapiMailer mailer;
        CMailDraft draft;
        // fromUtf8 turns "\xc2\xa0" into one non-breaking space and "\xc3\xa4" into ä, so both
        // reach the check as single characters.
        draft.AddRecipients(QString::fromUtf8(c.recipients), c.kind);
        draft.Subject = "Anfrage";
        EXPECT_EQ(mailer.Send(draft, false, true, nullptr), c.sent);
        // A successful send must leave LastError at MAIL_SUCCESS.
        EXPECT_EQ(mailer.LastError(), c.sent ? MAIL_SUCCESS : MAIL_INVALID_RECIPIENTS);
        // The hand-off has ended when Send returns.
        EXPECT_EQ(QFileInfo::exists(m_folder.File("args")), c.sent);
    }
}

// The hand-off command's exit status tells whether the mail program took the message.
TEST_F(DesktopMailBackendTest, AFailingHandOffIsAFailedMail)
{
    // The script records that it ran, then exits with status 3.
    m_folder.Write("mail-standin", "#!/bin/sh\necho ran > \"$(dirname \"$0\")/ran\"\nexit 3\n");
    QFile::setPermissions(m_folder.File("mail-standin"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::CurrentUser, CDesktopMailBackend::SettingsKey(), "MailCommand",
                                       m_folder.File("mail-standin")));
    CMapiMailer mailer;
    CMailDraft draft;
    draft.AddRecipients("sales@dunmere.example", CMailDraft::To);
    EXPECT_FALSE(mailer.Send(draft, false, true, nullptr));
    EXPECT_EQ(mailer.LastError(), MAIL_FAILURE);
    // The ran file shows the failure came from the exit status, not from a refusal before the
    // command ran.
    EXPECT_TRUE(QFileInfo::exists(m_folder.File("ran")));
}

} // namespace
