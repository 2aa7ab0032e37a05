#pragma once
// The application base of the programs and the plug-in: a plain object beside the
// QApplication (main() makes the QApplication first). Adds the splash window and the skin
// operations to the window-free base. While it lives, a combo box of the program changes on
// the mouse wheel only while it has the focus (CComboWheelGuard).

#include <QPoint>
#include <QRgb>
#include <QStringList>
#include <memory>

#include "WinAppBase.h"

class CComboWheelGuard;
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

protected:
    // Deletes the temporary order files; for ExitInstance.
    void RemoveTempOrderFiles();

private:
    std::unique_ptr<CSplashScreen> m_splash;
    std::unique_ptr<CComboWheelGuard> m_comboWheelGuard;
};
