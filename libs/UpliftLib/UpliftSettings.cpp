// The update settings of CUplift: "Uplift.xml", the login file beside it and the registry form.

#include <QFileInfo>
#include <tinyxml.h>

#include "AtomicFile.h"
#include "Registry.h"
#include "TextCodec.h"
#include "TextScrambler.h"
#include "TraceLog.h"
#include "Uplift.h"
#include "XmlFile.h"

#ifndef OSR_UPLIFT_ANONYMOUS_PASSWORD
// The password sent for an anonymous login unless the build defines another; ApplyLoginDefaults
// fills it in whenever the password is empty.
#define OSR_UPLIFT_ANONYMOUS_PASSWORD "anonymous@"
#endif

namespace {

const QString kAnonymousUser = QStringLiteral("anonymous");

QString DefaultFtpPassword()
{
    return QStringLiteral(OSR_UPLIFT_ANONYMOUS_PASSWORD);
}

// Each application has its own key under the current user; both registry functions return before
// building it when the name is empty.
QString RegistryKey(const QString& applicationName)
{
    return QStringLiteral("Software\\telquist\\Uplift\\") + applicationName;
}

// Text in the settings XML is kept as Windows-1252 and converted on each read here and each write
// in SetText.
QString Text(const TiXmlElement* element, const char* name)
{
    return FromCp1252(XmlText(element, name));
}

void SetText(TiXmlElement* element, const char* name, const QString& text)
{
    SetXmlText(element, name, ToCp1252(text));
}

// The login file sits in the same folder as the settings file: settings at "/opt/app/Uplift.xml"
// put it at "/opt/app/" followed by the login file name.
QString LoginFilePath(const QString& settingsPath)
{
    return QFileInfo(settingsPath).absolutePath() + '/' + CUplift::kLoginFileName;
}

// A login of this record's own source other than the anonymous one.
bool HasOwnLogin(const UpdateSettings& settings)
{
    // A login taken from another source than the current base directory is not this record's own,
    // so it is never written under this source; an empty loginSource counts as own.
    if (!settings.loginSource.isEmpty() && settings.loginSource != settings.baseDir)
        return false;
    // User "anonymous" with an empty or the default password is not saved; user "anonymous" with
    // any other password, or any other non-empty user name, is.
    return !settings.userName.isEmpty() &&
           (settings.userName != kAnonymousUser ||
            (!settings.password.isEmpty() && settings.password != DefaultFtpPassword()));
}

// Fills only empty fields, so a login that was read is kept; afterwards neither the user name nor
// the password is empty.
void ApplyLoginDefaults(UpdateSettings* settings)
{
    if (settings->userName.isEmpty())
        settings->userName = kAnonymousUser;
    if (settings->password.isEmpty())
        settings->password = DefaultFtpPassword();
}

} // namespace

UpdateSettings CUplift::LoadSettingsFromFile(const QString& path)
{
    UpdateSettings settings;
    TiXmlDocument document;
    // Each of these failures returns a record with all fields at their defaults, before any field
    // is read.
    if (!LoadXmlFile(path, &document)) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::LoadSettingsFromFile failed opening %s", ToCp1252(path).c_str());
        return settings;
    }
    const TiXmlElement* root = document.FirstChildElement("uplift");
    if (!root) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::LoadSettingsFromFile no <uplift> tag");
        return settings;
    }
    const TiXmlElement* element = root->FirstChildElement("settings");
    if (!element) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::LoadSettingsFromFile no <settings> tag");
        return settings;
    }
    settings.baseDir = Text(element, "basedir");
    settings.schedule = Text(element, "schedule");
    // Protocol, next update time and packages go through their parsers; the other fields are taken
    // as plain text.
    settings.protocol = UpdateProtocolFromWord(Text(element, "protocol"));
    settings.nextUpdate = ParseUpdateTime(Text(element, "nextuplift"));
    settings.packages = NormalisePackages(Text(element, "packages"));
    settings.userName = Text(element, "username");
    settings.password = Text(element, "password");
    settings.caFile = Text(element, "cafile");
    settings.publicKey = Text(element, "publickey");

    // The login saved with the settings, unless the file was given one by hand; only for the
    // source it was made for (a login of another server, or of no known one, is never sent).
    settings.loginSource = settings.baseDir;
    TiXmlDocument login;
    // The login file is read only when the settings file itself holds neither user name nor
    // password; a login file that is missing or does not parse leaves them empty for the defaults
    // below.
    if (settings.userName.isEmpty() && settings.password.isEmpty() && QFileInfo::exists(LoginFilePath(path)) &&
        LoadXmlFile(LoginFilePath(path), &login)) {
        const TiXmlElement* loginElement = login.FirstChildElement("upliftlogin");
        // The login applies only when its recorded basedir equals the settings' basedir exactly; a
        // mismatch or a missing upliftlogin element leaves user name and password empty.
        if (loginElement && Text(loginElement, "basedir") == settings.baseDir) {
            settings.userName = Text(loginElement, "username");
            // The password is kept scrambled in the login file; SaveSettingsToFile scrambles it
            // again when writing.
            settings.password = UnscrambleText(Text(loginElement, "password"));
        }
    }
    ApplyLoginDefaults(&settings);
    return settings;
}

BOOL CUplift::SaveSettingsToFile(const UpdateSettings& settings, const QString& path)
{
    // The login never goes into the shared settings file: it has a file of its own that
    // only the user can read, with the password scrambled and the source it belongs to. A
    // login of another source stays with that source.
    if (HasOwnLogin(settings)) {
        TiXmlDocument login;
        TiXmlElement* loginElement = AddXmlElement(&login, "upliftlogin");
        SetText(loginElement, "basedir", settings.baseDir);
        SetText(loginElement, "username", settings.userName);
        SetText(loginElement, "password", ScrambleText(settings.password));
        TiXmlPrinter printer;
        login.Accept(&printer);
        // Written atomically with read and write for the owner only; a failure returns before the
        // settings file is touched.
        if (!WriteFileAtomically(LoginFilePath(path),
                                 QByteArray(printer.CStr(), static_cast<qsizetype>(printer.Size())), nullptr,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::SaveSettingsToFile failed writing %s",
                       ToCp1252(LoginFilePath(path)).c_str());
            return FALSE;
        }
    }

    // The settings file gets no user name or password, so a later load finds both empty and turns
    // to the login file.
    TiXmlDocument document;
    TiXmlElement* settingsElement = AddXmlElement(AddXmlElement(&document, "uplift"), "settings");
    SetText(settingsElement, "basedir", settings.baseDir);
    SetText(settingsElement, "schedule", settings.schedule);
    SetText(settingsElement, "protocol", UpdateProtocolWord(settings.protocol));
    SetText(settingsElement, "nextuplift", FormatUpdateTime(settings.nextUpdate));
    SetText(settingsElement, "packages", settings.packages);
    // Optional fields get an element only when set, so an empty cafile or publickey leaves none.
    if (!settings.caFile.isEmpty())
        SetText(settingsElement, "cafile", settings.caFile);
    if (!settings.publicKey.isEmpty())
        SetText(settingsElement, "publickey", settings.publicKey);
    if (!SaveXmlFile(path, document)) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::SaveSettingsToFile failed writing %s", ToCp1252(path).c_str());
        return FALSE;
    }
    return TRUE;
}

UpdateSettings CUplift::LoadSettingsFromRegistry(const QString& applicationName)
{
    UpdateSettings settings;
    if (applicationName.isEmpty())
        return settings;
    const QString key = RegistryKey(applicationName);
    if (!CRegistry::KeyExists(RegistryRoot::CurrentUser, key)) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::LoadSettingsFromRegistry failed opening HKEY_CURRENT_USER\\%s",
                   ToCp1252(key).c_str());
        return settings;
    }
    // Each value is read as a string under the key, empty when it is missing, and cut to its first
    // 1023 characters.
    auto value = [&](const char* name) {
        return CRegistry::ReadString(RegistryRoot::CurrentUser, key, QString::fromLatin1(name))
            .value_or(QString())
            .left(1023);
    };
    settings.baseDir = value("BaseDir");
    settings.schedule = value("Schedule");
    settings.protocol = UpdateProtocolFromWord(value("Protocol"));
    settings.nextUpdate = ParseUpdateTime(value("NextUplift"));
    settings.packages = NormalisePackages(value("Packages"));
    settings.userName = value("UserName");
    // The registry form keeps the password scrambled and records no login source, so loginSource
    // stays empty here.
    settings.password = UnscrambleText(value("Password"));
    ApplyLoginDefaults(&settings);
    return settings;
}

BOOL CUplift::SaveSettingsToRegistry(const UpdateSettings& settings, const QString& applicationName)
{
    if (applicationName.isEmpty())
        return FALSE;
    const QString key = RegistryKey(applicationName);
    // Only these five values are written; user name, password, CA file and public key are not
    // stored in the registry form.
    const std::pair<const char*, QString> values[] = {
        {"BaseDir", settings.baseDir},
        {"Schedule", settings.schedule},
        {"Protocol", UpdateProtocolWord(settings.protocol)},
        {"NextUplift", FormatUpdateTime(settings.nextUpdate)},
        {"Packages", settings.packages},
    };
    // Stops at the first value that cannot be written, so values before it may already be stored
    // when FALSE is returned.
    for (const auto& [name, text] : values) {
        if (!CRegistry::WriteString(RegistryRoot::CurrentUser, key, QString::fromLatin1(name), text)) {
            UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::SaveSettingsToRegistry failed creating HKEY_CURRENT_USER\\%s",
                       ToCp1252(key).c_str());
            return FALSE;
        }
    }
    return TRUE;
}

void CUplift::KeepLoginWithItsSource(UpdateSettings* settings)
{
    // Nothing changes when the login has no recorded source or belongs to the current basedir; a
    // login made for another basedir, for instance after the basedir was changed, is dropped and
    // replaced by the anonymous defaults.
    if (settings->loginSource.isEmpty() || settings->loginSource == settings->baseDir)
        return;
    settings->userName.clear();
    settings->password.clear();
    settings->loginSource.clear();
    ApplyLoginDefaults(settings);
}

SYSTEMTIME CUplift::ComputeNextUpdate(const QString& schedule)
{
    // The next update is computed from the schedule against the local time now.
    return ComputeNextUpdateAt(schedule, QDateTime::currentDateTime());
}
