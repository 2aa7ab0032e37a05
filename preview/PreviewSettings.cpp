/*
 * Returns the trimmed web address from the registry, trying the current user before the local
 * machine, and keeps the first value that passes IsWebAddress.
 */
#include "PreviewSettings.h"

#include <QUrl>

#include "Registry.h"

QString CPreviewSettings::WebAddress()
{
    for (RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
        const std::optional<QString> value = CRegistry::ReadString(root, kKey, kWebAddressValue);
        // A user value that fails the check does not hide a valid machine value.
        if (value && IsWebAddress(value->trimmed()))
            return value->trimmed();
    }
    return {};
}

bool CPreviewSettings::IsWebAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The dash test is applied to the address exactly as passed in.
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty() &&
           !address.startsWith('-');
}
