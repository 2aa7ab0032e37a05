/*
 * Drives CDataLinkDlg the way the settings page does, through EditFile on a .udl file in the
 * program folder, inside a started main window. Each test arms WhenModal with the steps a person
 * would take, then checks the dialog result, the written file and its mode, and whether the saved
 * connection opens. The tests cover a new SQLite file, a PostgreSQL server (skipped without a test
 * server) and a cancelled edit that must leave the file's bytes and time unchanged.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

#include "ConnectionString.h"
#include "DataLinkDlg.h"
#include "MainWindowFixture.h"

namespace {

class DataLinkDlgTest : public CMainWindowFixture
{
protected:
    QString DataLinkPath() const { return ProgramFolder() + "Werk 2.udl"; }

    // Runs the dialog on the file as the settings page does; work acts on it as a person.
    bool Edit(std::function<void(CDataLinkDlg*)> work)
    {
        // The callback is armed before EditFile shows the dialog and runs while it is open. The
        // closing reject makes sure a failed expectation cannot leave EditFile waiting.
        WhenModal<CDataLinkDlg>([work](CDataLinkDlg* dialog) {
            work(dialog);
            // A test that went wrong must not leave the dialog open.
            if (dialog->isVisible())
                dialog->reject();
        });
        return CDataLinkDlg::EditFile(DataLinkPath(), &Dialog());
    }

    static QLineEdit* Field(CDataLinkDlg* dialog, int id) { return Child<QLineEdit>(dialog, id); }
    // isVisibleTo checks against the dialog itself, so a row counts as shown while the dialog is
    // open, whatever the window state.
    static bool RowShown(CDataLinkDlg* dialog, int id) { return Child<QWidget>(dialog, id)->isVisibleTo(dialog); }
    static void Click(CDataLinkDlg* dialog, int id)
    {
        QTest::mouseClick(Child<QPushButton>(dialog, id), Qt::LeftButton);
        // Events are processed so the click's slots and any layout changes take effect before the
        // next check.
        ProcessEvents();
    }
    static void Screenshot(CDataLinkDlg* dialog, const char* name)
    {
        ProcessEvents();
        QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
        EXPECT_TRUE(dialog->grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/") + name + ".png")) << name;
    }
    // The label of a field as the form shows it.
    static QString LabelOf(CDataLinkDlg* dialog, int id)
    {
        QWidget* field = Child<QWidget>(dialog, id);
        // A label may point at a container that holds the field rather than at the field itself,
        // so the field's parent widget is accepted too.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->buddy() == field || label->buddy() == field->parentWidget())
                return label->text();
        return {};
    }
};

TEST_F(DataLinkDlgTest, ANewConnectionBecomesASqliteDatabaseBesideTheProgram)
{
    ASSERT_TRUE(StartMainWindow());
    // The new-connection step leaves an empty file.
    ASSERT_TRUE(QFile(DataLinkPath()).open(QIODevice::WriteOnly));
    // The recording notifier answers the browse step's file question with this path.
    m_notifier.fileAnswers.push_back(ProgramFolder() + "Produktion.db");
    const bool saved = Edit([](CDataLinkDlg* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Datenbankverbindung \"Werk 2\"");
        EXPECT_EQ(Child<QComboBox>(dialog, CDataLinkDlg::IDC_ENGINE)->currentText(), "SQLite-Datei");
        // The file name is taken from the connection name with .db added.
        EXPECT_EQ(Field(dialog, CDataLinkDlg::IDC_FILE)->text(), "Werk 2.db");
        EXPECT_TRUE(RowShown(dialog, CDataLinkDlg::IDC_FILE));
        for (int id : {CDataLinkDlg::IDC_HOST, CDataLinkDlg::IDC_DATA_SOURCE, CDataLinkDlg::IDC_PASSWORD})
            EXPECT_FALSE(RowShown(dialog, id)) << id;
        Screenshot(dialog, "datalink-dialog-sqlite");
        Click(dialog, CDataLinkDlg::IDC_BROWSE);
        // A file in the program folder is shown by its name alone.
        EXPECT_EQ(Field(dialog, CDataLinkDlg::IDC_FILE)->text(), "Produktion.db");
        Click(dialog, CDataLinkDlg::IDC_SAVE);
    });
    ASSERT_TRUE(saved);
    const QFile::Permissions anyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                      QFile::ExeOther;
    // Only read and write for the owner remain, whatever the umask would allow.
    EXPECT_EQ(QFile::permissions(DataLinkPath()) & anyone, QFile::ReadOwner | QFile::WriteOwner);

    CDatabaseConnection connection;
    DataLinkOptions create;
    // Opening with createMissingFile makes the database file. The CREATE TABLE then shows it can
    // be written, and the file's size grows above 0.
    create.createMissingFile = true;
    ASSERT_EQ(CDataLink::OpenFile(DataLinkPath(), connection, create), S_OK);
    QSqlQuery query(connection.Database());
    EXPECT_TRUE(query.exec("CREATE TABLE probe (id INT)"));
    EXPECT_TRUE(QFileInfo(ProgramFolder() + "Produktion.db").size() > 0);
}

TEST_F(DataLinkDlgTest, APostgreSqlServerWithAMaskedPassword)
{
    CTestServerDatabase server;
    // Without a reachable server the test is skipped rather than failed.
    if (server.IsServerMissing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    ASSERT_TRUE(StartMainWindow());
    const CConnectionString target(server.ConnectionString());
    const QString password = target.Value("Password");
    const size_t boxesBefore = m_notifier.boxes.size();

    const bool saved = Edit([&](CDataLinkDlg* dialog) {
        PickInList(Child<QComboBox>(dialog, CDataLinkDlg::IDC_ENGINE), "PostgreSQL-Server");
        EXPECT_FALSE(RowShown(dialog, CDataLinkDlg::IDC_FILE));
        TypeInto(Field(dialog, CDataLinkDlg::IDC_HOST), target.Value("Data Source"));
        TypeInto(Field(dialog, CDataLinkDlg::IDC_PORT), target.Value("Port"));
        TypeInto(Field(dialog, CDataLinkDlg::IDC_USER), target.Value("User ID"));
        TypeInto(Field(dialog, CDataLinkDlg::IDC_PASSWORD), password);
        // Without a database the file is not written and the dialog stays.
        Click(dialog, CDataLinkDlg::IDC_SAVE);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(QFile::exists(DataLinkPath()));
        TypeInto(Field(dialog, CDataLinkDlg::IDC_DATABASE), target.Value("Initial Catalog"));
        // The shown text differs from the typed password, so the field is masked.
        EXPECT_NE(Field(dialog, CDataLinkDlg::IDC_PASSWORD)->displayText(), password);
        Screenshot(dialog, "datalink-dialog-postgresql");
        Click(dialog, CDataLinkDlg::IDC_SAVE);
    });
    ASSERT_TRUE(saved);
    // Exactly one box was added, from the first Save made without a database.
    ASSERT_EQ(m_notifier.boxes.size(), boxesBefore + 1);
    EXPECT_EQ(m_notifier.boxes.back().text, "Bitte geben Sie den Server und die Datenbank an.");

    CDatabaseConnection connection;
    ASSERT_EQ(CDataLink::OpenFile(DataLinkPath(), connection), S_OK);
    QSqlQuery query(connection.Database());
    ASSERT_TRUE(query.exec("SELECT current_database()") && query.next());
    EXPECT_EQ(query.value(0).toString(), server.Name());

    // Opened again, the dialog shows what the file holds, the password still masked.
    Edit([&](CDataLinkDlg* dialog) {
        EXPECT_EQ(Field(dialog, CDataLinkDlg::IDC_DATABASE)->text(), server.Name());
        // The password is read back from the file into the field, which keeps password echo mode.
        EXPECT_EQ(Field(dialog, CDataLinkDlg::IDC_PASSWORD)->text(), password);
        EXPECT_EQ(Field(dialog, CDataLinkDlg::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
        Click(dialog, CDataLinkDlg::IDC_CANCEL);
    });
}

TEST_F(DataLinkDlgTest, CancelLeavesTheFileAsItWasInTheProgramsLanguage)
{
    // The language is written to the configuration before the window starts, so the dialog's texts
    // are in English.
    WriteConfig(QStringLiteral("en"));
    ASSERT_TRUE(StartMainWindow());
    const QString text = "Provider=PostgreSQL;Data Source=srv;Initial Catalog=db;User ID=u;Password=p;";
    ASSERT_TRUE(CDataLink::WriteFile(DataLinkPath(), text));
    // The bytes and modification time are kept to prove that Cancel writes nothing, not even the
    // same text again.
    const QByteArray before = m_programFolder.Read("Werk 2.udl");
    const QDateTime modified = QFileInfo(DataLinkPath()).lastModified();
    const size_t boxesBefore = m_notifier.boxes.size();

    const bool saved = Edit([](CDataLinkDlg* dialog) {
        EXPECT_EQ(LabelOf(dialog, CDataLinkDlg::IDC_ENGINE), "Database system:");
        EXPECT_EQ(LabelOf(dialog, CDataLinkDlg::IDC_HOST), "Server:");
        EXPECT_EQ(Child<QPushButton>(dialog, CDataLinkDlg::IDC_SAVE)->text(), "&Save");
        Screenshot(dialog, "datalink-dialog-english");
        // The host and the engine are changed before Cancel, so the file must ignore changes made
        // in the form.
        TypeInto(Field(dialog, CDataLinkDlg::IDC_HOST), "anderer");
        PickInList(Child<QComboBox>(dialog, CDataLinkDlg::IDC_ENGINE), "SQLite file");
        Click(dialog, CDataLinkDlg::IDC_CANCEL);
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(m_programFolder.Read("Werk 2.udl"), before);
    EXPECT_EQ(QFileInfo(DataLinkPath()).lastModified(), modified);
    // Cancelling shows no box.
    EXPECT_EQ(m_notifier.boxes.size(), boxesBefore);
}

} // namespace
