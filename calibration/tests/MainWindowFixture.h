#pragma once
// Starts the calibration program's main window on the offscreen platform, as the program
// does, in a program folder of its own: the sample databases, report templates and the
// English string module of build/bin are linked into a temporary folder, the registry lies
// in another, and every box is answered by a recording notifier. Derive a test from it:
//
//   TEST_F(CMainWindowFixture, ...) { ASSERT_TRUE(StartMainWindow()); ClickCommand(0x3F02); ... }

#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "FakeCore.h"
#include "FakeCoreCreator.h"
#include "GridCellEdit.h"
#include "GridCtrl.h"
#include "MainApp.h"
#include "MainDlg.h"
#include "RecordingNotifier.h"
#include "TestSupport.h"

class CMainWindowFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "Ostrel32.cfg" into the program folder (before the start).
    void WriteConfig(const QString& language, const QString& dbConnection = QString());
    // The start-up with these command-line arguments and, when there are none, this login;
    // then the main window's set-up, shown. False when the start-up ended the program.
    bool StartMainWindow(const QStringList& arguments = {}, const QString& userName = QStringLiteral("Prüfer"),
                         const QString& password = QString());
    // A production database in the program folder, named in the configuration (before the
    // start): SQLite, or the database a connection string names.
    void CreateProductionDatabase(const QString& connection = {});
    // Read from database with the serial number typed into its dialog.
    void ReadFromDatabase(const QString& serialNo);
    // Makes an order the current one as loading it would: the logged-in user stays.
    static void UseOrder(const COrderDocument& order);
    // Hands out posted page messages and paint events.
    static void ProcessEvents();
    // Clicks a button of the main tool bar and lets the posted page messages arrive.
    void ClickCommand(int commandId);
    // A menu command as the user picks it.
    void TriggerMenu(int commandId);
    // Saves a picture of the main window (or of another window) to the test artifacts; the
    // file's path.
    QString SaveScreenshot(const QString& name, QWidget* window = nullptr);
    // Restarts the fixture (a test that starts the program more than once).
    void Restart()
    {
        TearDown();
        SetUp();
    }
    // Closes the main window as the user confirms it.
    void CloseMainWindow();
    // Searches the substance dialog from the page's "?" beside the name for the name typed,
    // calculates it at the temperature and pressure typed there and takes it over.
    static void TakeOverSubstance(CPageSubstance& page, const QString& name, const QString& temperature,
                                  const QString& pressure);

    // Input as a person makes it, on the controls of a page (named by their control ids).
    template <typename T>
    static T* Child(QWidget* parent, int id)
    {
        auto* child = parent->findChild<T*>(QString::number(id));
        EXPECT_NE(child, nullptr) << id;
        return child;
    }
    // Types into a field as a person does: click, select all, type, and leave with Tab.
    static void TypeInto(QWidget* field, const QString& text)
    {
        // The window regains the focus after a dialog, as it does on a desktop.
        QApplication::setActiveWindow(field->window());
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        ProcessEvents();
    }
    // Picks an entry of a drop-down list as from its open list (choosing the entry that is
    // shown runs the step again, as it does for the user).
    static void PickInList(QComboBox* list, const QString& text)
    {
        list->setFocus();
        const int target = list->findText(text);
        ASSERT_GE(target, 0) << text.toStdString();
        list->setCurrentIndex(target);
        Q_EMIT list->activated(target);
        ProcessEvents();
    }
    // A cell edited as a person does: F2 on the cell, the old text replaced, Enter.
    static void TypeIntoCell(CGridCtrl* grid, int row, int column, const QString& text)
    {
        QApplication::setActiveWindow(grid->window());
        grid->setFocus();
        grid->setCurrentCell(row, column);
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<CGridCellEdit*>(grid->indexWidget(grid->currentIndex()));
        ASSERT_NE(editor, nullptr) << row << "," << column;
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        ProcessEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // An entry chosen from a cell's list of fixed entries.
    static void ChooseInCell(CGridCtrl* grid, int row, int column, const QString& text)
    {
        grid->setCurrentCell(row, column);
        QTest::keyClick(grid, Qt::Key_F2);
        auto* list = qobject_cast<QComboBox*>(grid->indexWidget(grid->currentIndex()));
        ASSERT_NE(list, nullptr) << row << "," << column;
        EXPECT_FALSE(list->isEditable());
        PickInList(list, text);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A double click as the mouse makes it: a click, whose posted work the event loop
    // carries out before the second press comes.
    static void DoubleClick(QWidget* widget, QPoint point)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, point);
        ProcessEvents();
        QTest::mouseDClick(widget, Qt::LeftButton, {}, point);
    }
    // Runs work on the modal dialog of type T as soon as it is shown.
    template <typename T>
    static void WhenModal(std::function<void(T*)> work)
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, work] {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                work(dialog);
            }
        });
        timer->start();
    }

    CMainDlg& Dialog() { return *m_dialog; }
    CMainApp& App() { return *m_app; }
    QString ProgramFolder() const { return m_programFolder.Path(); }

    CRecordingNotifier m_notifier;
    std::unique_ptr<CScopedNotifier> m_scopedNotifier;
    CTestFolder m_programFolder;
    QTemporaryDir m_registry;
    QByteArray m_previousRegistry;
    QString m_previousMachineRegistry;
    QString m_previousDisplayLanguage;
    QString m_previousQtTranslation;
    bool m_previousStateSaved = false;
    // The creator the program is handed, asked once in SetUp when the program folder and
    // the registry are ready: the fake core in process unless a test hands in another.
    virtual IOstrel32_CoreCreator& MakeCoreCreator() { return *m_fakeCoreCreator; }
    IOstrel32_CoreCreator& CoreCreator() { return *m_coreCreator; }

    std::unique_ptr<CFakeCore> m_fakeCore;
    std::unique_ptr<CFakeCoreCreator> m_fakeCoreCreator;
    IOstrel32_CoreCreator* m_coreCreator = nullptr;
    std::unique_ptr<CMainApp> m_app;
    std::unique_ptr<CMainDlg> m_dialog;
};
