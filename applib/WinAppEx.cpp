#include "WinAppEx.h"

#include <QApplication>
#include <QFile>

#include "ComboWheelGuard.h"
#include "SkinManager.h"
#include "SplashScreen.h"

CWinAppEx::CWinAppEx()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        m_comboWheelGuard = std::make_unique<CComboWheelGuard>();
}

CWinAppEx::~CWinAppEx()
{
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
    for (const QString& path : std::as_const(TempOrderFiles))
        QFile::remove(path);
    TempOrderFiles.clear();
}

CSplashScreen* CWinAppEx::GetSplash()
{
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
