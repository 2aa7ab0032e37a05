#pragma once
// Registration of the core as a server the session bus can start: the class entries in the
// registry (HKEY_CLASSES_ROOT), the bus activation file, the interface description that
// stands for the type library, and, for the service mode, a systemd user unit.

#include <QString>

#include "HResult.h"

class CCoreRegistration
{
public:
    static const QString AppId;
    static const QString ClassId;
    static const QString InterfaceId;
    static const QString TypeLibId;
    static const QString ProgId;
    static const QString VersionIndependentProgId;
    static const QString ClassDescription;
    static const QString ServiceName;
    // The environment variable the unit sets, so that the server knows the service manager
    // started it.
    static const char ServiceEnvironmentVariable[];
    // The program run in place of "systemctl" when set; tests set it so that they never
    // stop or reload anything in the user's own service manager.
    static const char ServiceManagerVariable[];

    // serverPath: the full path of the server program that the bus and the unit start.
    explicit CCoreRegistration(const QString& serverPath);

    // Registers as a local server, or as a service; the result of the class registration
    // or the first failure. A unit that could not be installed fails the registration after
    // the class has been registered.
    HRESULT RegisterServer(bool service);
    // Removes everything RegisterServer wrote; S_OK also when nothing was registered.
    HRESULT UnregisterServer();

    // The service unit.
    bool IsInstalled() const;
    bool Install();
    bool Uninstall();

    // Where the files go: the user's session service folder, the user's unit folder and the
    // user's D-Bus interface folder.
    static QString ActivationFilePath();
    static QString ServiceUnitPath();
    static QString InterfaceFilePath();

    // The file contents.
    QByteArray ActivationFileText(bool service) const;
    QByteArray ServiceUnitText() const;

private:
    HRESULT RegisterAppId();
    HRESULT RegisterClass();
    HRESULT RegisterTypeLib();
    HRESULT RegisterActivation(bool service);
    void ReloadServiceManager() const;

    QString m_serverPath;
};
