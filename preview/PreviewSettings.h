#pragma once
// The product's web address that the version notice links to: a registry value, the
// user's before the machine's, else none (the notice then shows no link).

#include <QString>

class CPreviewSettings
{
public:
    static inline const QString kKey = QStringLiteral("SOFTWARE\\DORWIG\\OSTREL\\Preview");
    static inline const QString kWebAddressValue = QStringLiteral("WebAddress");
    // Empty when neither value holds a web address.
    static QString WebAddress();
    // Only absolute http and https addresses go to the desktop's handler: anything else
    // could name a local file or read as one of the handler's options.
    static bool IsWebAddress(const QString& address);
};
