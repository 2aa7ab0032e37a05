/*
 * Adds the splash window, the skin calls and the handling of the program's end to the window-free
 * base. The splash is made on first use, and the skin calls forward to the CSkinManager singleton,
 * which Cleanup destroys. WatchEnd builds a CEndRequests whose callbacks run the virtual end
 * methods, and it publishes the object in an atomic pointer that the single atexit hook reads.
 * StopWatchingEnd withdraws both.
 */
#include "WinAppEx.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <cstdlib>

#include "ComboWheelGuard.h"
#include "EndRequests.h"
#include "Notifier.h"
#include "SkinManager.h"
#include "SplashScreen.h"
#include "TraceLog.h"

namespace {

// The application object whose end is watched (WatchEnd); the exit hook asks it.
std::atomic<CWinAppEx*> g_endWatched{nullptr};

} // namespace

CWinAppEx::CWinAppEx()
{
    // The guard is made only when the application object is a QApplication; a QCoreApplication
    // program gets none.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        m_comboWheelGuard = std::make_unique<CComboWheelGuard>();
}

CWinAppEx::~CWinAppEx()
{
    // Withdrawn before anything is torn down, so that the exit hook and the end callbacks cannot
    // call into this object while it is destroyed. CWinAppBase's destructor runs its Cleanup once
    // more afterwards.
    StopWatchingEnd();
    CWinAppEx::Cleanup();
    m_splash.reset();
}

void CWinAppEx::Cleanup()
{
    CSkinManager::DestroyInstance();
    CWinAppBase::Cleanup();
}

void CWinAppEx::RemoveTempOrderFiles()
{
    // Locked because EndWithoutWindowThread calls this on a thread of its own, while the window
    // thread may call it too.
    const std::lock_guard<std::mutex> lock(m_tempOrderFilesLock);
    for (const QString& path : std::as_const(TempOrderFiles))
        QFile::remove(path);
    TempOrderFiles.clear();
}

void CWinAppEx::WatchEnd()
{
    // The request handler is made once per object; a later call only publishes the object again.
    if (!m_endRequests) {
        CEndRequests::HeldUpEnd heldUp;
        heldUp.onWindowThread = [this] { EndHeldUp(); };
        heldUp.withoutWindowThread = [this] { EndWithoutWindowThread(); };
        m_endRequests = std::make_unique<CEndRequests>([this](const QString& why) { EndInOrder(why); }, heldUp);
    }
    g_endWatched = this;
    // Registered after what the process made so far (the database layer's registry among it):
    // those go after the hook.
    static std::once_flag once;
    // call_once limits the hook to one registration per process, whatever the number of objects or
    // calls.
    std::call_once(once, [] { std::atexit(EndOfProcess); });
}

void CWinAppEx::StopWatchingEnd()
{
    CWinAppEx* watched = this;
    // Clears the pointer only if it still names this object, so an object watched later stays
    // registered.
    g_endWatched.compare_exchange_strong(watched, nullptr);
    if (m_endRequests) {
        m_endRequests->CountUntilExit();
        m_endRequests.reset();
    }
}

void CWinAppEx::EndOfProcess()
{
    // exchange empties the pointer as it reads it, so EndAtExit runs at most once per watch.
    if (CWinAppEx* app = g_endWatched.exchange(nullptr))
        app->EndAtExit();
}

void CWinAppEx::EndInOrder(const QString& why)
{
    OSR_LOG(LOGLEVEL_INFO, "Programmende angefordert (%s)", qUtf8Printable(why));
    m_endRequested = true;
}

void CWinAppEx::EndAtExit()
{
}

void CWinAppEx::EndHeldUp()
{
    OSR_WARNING("Programmende: Code über dem Hauptfenster kehrt nicht zurück; das Programm endet ohne ihn");
    // Cleared before EndAtExit so that the exit hook cannot run it a second time.
    g_endWatched = nullptr;
    EndAtExit();
    // Nothing below returns: no static object may go under the code still on the stack.
    std::quick_exit(0);
}

void CWinAppEx::EndWithoutWindowThread()
{
    OSR_WARNING("Programmende: das Programm antwortet nicht; es endet ohne sein Fenster");
    RemoveTempOrderFiles();
}

void CWinAppEx::CloseModalWindows(const QWidget* except)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == except || !window->isVisible() || !window->isModal())
            continue;
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            OSR_WARNING("Meldung ohne Antwort geschlossen: %s", qUtf8Printable(box->text()));
            CConsoleNotifier().MessageBox(box->text(), box->windowTitle(), MB_OK);
        }
        // Tested before QDialog because a progress dialog is one too; cancel makes its
        // wasCanceled() report it. A message box is also a QDialog and is rejected after it has
        // been reported.
        if (auto* progress = qobject_cast<QProgressDialog*>(window))
            progress->cancel();
        else if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
    }
}

CSplashScreen* CWinAppEx::GetSplash()
{
    // Created lazily here; HideSplash never creates one.
    if (!m_splash)
        m_splash = std::make_unique<CSplashScreen>();
    return m_splash.get();
}

void CWinAppEx::ShowSplash()
{
    GetSplash()->Create();
}

void CWinAppEx::ShowSplash(const SplashLook& look, const QString& status)
{
    SetSplashBitmap(look.bitmapId);
    SetSplashVersionPos(look.versionPos.x(), look.versionPos.y());
    SetSplashVersionColor(look.versionColor);
    SetSplashStatusPos(look.statusPos.x(), look.statusPos.y());
    SetSplashStatusColor(look.statusColor);
    SetSplashStatusText(status, 0);
    ShowSplash();
}

void CWinAppEx::HideSplash()
{
    if (m_splash)
        m_splash->Hide();
}

bool CWinAppEx::SetSplashBitmap(unsigned resourceId)
{
    return GetSplash()->SetBitmap(resourceId);
}

void CWinAppEx::SetSplashVersionPos(int x, int y)
{
    GetSplash()->SetVersionPos(x, y);
}

void CWinAppEx::SetSplashVersionColor(QRgb color)
{
    GetSplash()->SetVersionColor(color);
}

void CWinAppEx::SetSplashStatusPos(int x, int y)
{
    GetSplash()->SetStatusPos(x, y);
}

void CWinAppEx::SetSplashStatusColor(QRgb color)
{
    GetSplash()->SetStatusColor(color);
}

void CWinAppEx::SetSplashStatusText(const QString& text, int line)
{
    GetSplash()->SetStatusText(text, line);
}

BOOL CWinAppEx::LoadSkinFile(const QString& name, const QString& definitionPath)
{
    return CSkinManager::GetInstance().LoadSkinFile(name, definitionPath);
}

BOOL CWinAppEx::LoadSkinResource(const QString& name, unsigned definitionId, unsigned bitmapId)
{
    return CSkinManager::GetInstance().LoadSkinResource(name, definitionId, bitmapId);
}

void CWinAppEx::RemoveSkin(const QString& name)
{
    CSkinManager::GetInstance().RemoveSkin(name);
}

void CWinAppEx::RemoveAllSkins()
{
    CSkinManager::GetInstance().RemoveAllSkins();
}

BOOL CWinAppEx::SkinWindow(QWidget* window, const QString& skinName, bool pinButtons, bool rollUpButton)
{
    return CSkinManager::GetInstance().AddWindow(window, skinName, pinButtons, rollUpButton);
}

BOOL CWinAppEx::UnskinWindow(QWidget* window)
{
    return CSkinManager::GetInstance().RemoveWindow(window);
}
