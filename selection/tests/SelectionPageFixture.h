#pragma once
// A page of the selection wizard on a host dialog as the wizard shows it, in German, on the
// shipped selection, device and substance databases of bin/; boxes answered and recorded
// by the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "DatabaseStrings.h"
#include "DeviceDatabase.h"
#include "HtmlCtrl.h"
#include "HtmlTipListCtrl.h"
#include "HtmlViewerDlg.h"
#include "NumberFields.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "RecordingNotifier.h"
#include "ResourceStrings.h"
#include "SelectionSamples.h"
#include "SubstanceDb.h"
#include "SubstanceSelection.h"

class CSelectionPageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterSelectionStrings();
        SetDisplayLanguage(QStringLiteral("de"));
        ASSERT_TRUE(OpenShippedSelectionDatabase());
        ASSERT_EQ(g_osrDb.Open(), S_OK);
        ASSERT_EQ(g_substanceDb.Open(), S_OK);
        g_orderDocument.New();
        g_candidateMasks.clear();
        g_candidateFamilies.clear();
        g_candidateFloatMaterial = 0;
        g_maxDeviation = kDefaultMaxDeviation;
    }
    void TearDown() override
    {
        m_host.reset();
        g_candidateMasks.clear();
        g_candidateFamilies.clear();
        g_substanceDb.Close();
        g_osrDb.Close();
        g_orderDocument.Reset(true);
        SetNumberWarningCaption({});
        CloseShippedSelectionDatabase();
    }

    // The host made and shown with the page that make() puts on it.
    template <typename Page>
    Page* ShowPage(const std::function<Page*(QWidget*)>& make, QSize size = QSize(960, 640))
    {
        m_host = std::make_unique<QDialog>();
        Page* page = make(m_host.get());
        m_host->resize(size);
        page->resize(size);
        m_host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
        return page;
    }

    void SaveScreenshot(const char* name)
    {
        ASSERT_TRUE(QDir().mkpath(OSR_ARTIFACT_DIR));
        EXPECT_TRUE(m_host->grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/%1.png").arg(QLatin1String(name))));
    }

    // Runs the action; the HTML viewer it opens is closed again and the address it showed
    // returned (empty when none opened).
    QString ViewerAddressOf(const std::function<void()>& action)
    {
        QString address;
        bool opened = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* viewer = dynamic_cast<CHtmlViewerDlg*>(QApplication::activeModalWidget());
            if (!viewer)
                return;
            opened = true;
            address = viewer->HtmlCtrl()->source().toLocalFile();
            viewer->accept();
        });
        poll.start(20);
        action();
        poll.stop();
        return opened ? address : QString();
    }

    QStringList BoxTexts() const { return m_notifier.Texts(); }

    CRecordingNotifier m_notifier;
    CScopedNotifier m_scopedNotifier{&m_notifier};
    std::unique_ptr<QDialog> m_host;
};
