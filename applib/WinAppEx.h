#pragma once
// The application base of the programs and the plug-in: a plain object beside the
// QApplication (main() makes the QApplication first). Adds the splash window and the skin
// operations to the window-free base. While it lives, a combo box of the program changes on
// the mouse wheel only while it has the focus (CComboWheelGuard).

#include <QPoint>
#include <QRgb>
#include <QStringList>
#include <memory>
#include <mutex>

#include "WinAppBase.h"

class CComboWheelGuard;
class CEndRequests;
class CSplashScreen;
class QWidget;

// A program's splash: its bitmap, and where and in which colours it shows the version and
// the status.
struct SplashLook
{
    unsigned bitmapId;
    QPoint versionPos;
    QRgb versionColor;
    QPoint statusPos;
    QRgb statusColor;
};

class CWinAppEx : public CWinAppBase
{
public:
    CWinAppEx();
    ~CWinAppEx() override;

    // Also removes all skins and destroys the skin manager.
    void Cleanup() override;

    void ShowSplash();
    // Gives the splash the look and the first status text, then shows it.
    void ShowSplash(const SplashLook& look, const QString& status);
    void HideSplash();
    bool SetSplashBitmap(unsigned resourceId);
    void SetSplashVersionPos(int x, int y);
    void SetSplashVersionColor(QRgb color);
    void SetSplashStatusPos(int x, int y);
    void SetSplashStatusColor(QRgb color);
    void SetSplashStatusText(const QString& text, int line = 0);
    // Made on first use; the update component shows its progress in it.
    CSplashScreen* GetSplash();

    BOOL LoadSkinFile(const QString& name, const QString& definitionPath);
    BOOL LoadSkinResource(const QString& name, unsigned definitionId, unsigned bitmapId);
    void RemoveSkin(const QString& name);
    void RemoveAllSkins();
    BOOL SkinWindow(QWidget* window, const QString& skinName, bool pinButtons, bool rollUpButton);
    BOOL UnskinWindow(QWidget* window);

    // Order files written for other programs to read (external programs, mail attachments);
    // they stay until the program ends.
    QStringList TempOrderFiles;

    // From now on until StopWatchingEnd, for the program's application object: an end asked
    // from outside (a signal, the desktop's log-out) calls EndInOrder on the window thread, and
    // an end held up past the grace (CEndRequests) calls EndHeldUp on the window thread while it
    // handles events, else EndWithoutWindowThread on a thread of its own. And once for the
    // process: when it leaves by exit() (the toolkit does so when its X connection breaks),
    // EndAtExit runs before the static objects made so far go. Call it once the first database
    // is open, so that the database layer's own static objects go after the hook.
    void WatchEnd();
    // The end is under way: a request from now on is only counted until the process ends, and
    // the exit hook does nothing.
    void StopWatchingEnd();
    // True once EndInOrder was asked for.
    bool EndRequested() const { return m_endRequested; }
    // Ends every modal window but the one given as cancelled; what a box among them says goes
    // to the standard error stream and the trace log, since nobody answered it.
    static void CloseModalWindows(const QWidget* except);

protected:
    // Deletes the temporary order files; for ExitInstance and the ends of the program, from any
    // thread.
    void RemoveTempOrderFiles();
    // The ends of the program while WatchEnd holds. The default of EndInOrder notes the request
    // (EndRequested); EndAtExit does nothing; EndHeldUp runs EndAtExit and ends the process with
    // status 0 (quick_exit, no static object goes under the code still on the stack);
    // EndWithoutWindowThread writes the trace log's line and removes the temporary order files.
    virtual void EndInOrder(const QString& why);
    virtual void EndAtExit();
    [[noreturn]] virtual void EndHeldUp();
    virtual void EndWithoutWindowThread();
    bool m_endRequested = false;

private:
    static void EndOfProcess();

    std::unique_ptr<CSplashScreen> m_splash;
    std::unique_ptr<CEndRequests> m_endRequests;
    std::mutex m_tempOrderFilesLock;
    std::unique_ptr<CComboWheelGuard> m_comboWheelGuard;
};
