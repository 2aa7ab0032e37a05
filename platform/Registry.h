#pragma once
// Registry keys and values kept in files. The user's keys live under the user's
// configuration folder, the machine-wide keys under a system folder that only an
// administrator can write; HKEY_CLASSES_ROOT reads both and writes the user's (like
// per-user class registration). OSR_REGISTRY_ROOT moves the user's keys (to
// "<folder>/user"); the machine-wide keys move only from inside the process, which test
// support does. Key paths use "\" as on Windows; keys and value names compare
// without case.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "WinTypes.h"

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine };

class CRegistry
{
public:
    // Folder that holds the file of one root.
    static QString RootFolder(RegistryRoot root);
    // File that holds the keys a root writes.
    static QString RootFile(RegistryRoot root);
    // Tests only: the machine-wide keys live in folder from now on (empty: the system's
    // folder again).
    static void MoveMachineStore(const QString& folder);
    static QString MovedMachineStore();

    static std::optional<QString> ReadString(RegistryRoot root, const QString& key, const QString& valueName);
    // The text of a setting, or fallback when it is missing or empty.
    static QString ReadSetting(RegistryRoot root, const QString& key, const QString& valueName,
                               const QString& fallback);
    static std::optional<DWORD> ReadDword(RegistryRoot root, const QString& key, const QString& valueName);
    static bool WriteString(RegistryRoot root, const QString& key, const QString& valueName, const QString& value);
    static bool WriteDword(RegistryRoot root, const QString& key, const QString& valueName, DWORD value);
    static bool DeleteValue(RegistryRoot root, const QString& key, const QString& valueName);
    // Removes the key with all its values and sub-keys.
    static bool DeleteKey(RegistryRoot root, const QString& key);
    static bool KeyExists(RegistryRoot root, const QString& key);
    static QStringList ValueNames(RegistryRoot root, const QString& key);
    static QStringList SubKeys(RegistryRoot root, const QString& key);

private:
    static std::optional<QVariant> Read(RegistryRoot root, const QString& key, const QString& valueName);
    static bool Write(RegistryRoot root, const QString& key, const QString& valueName, const QVariant& value);
};
