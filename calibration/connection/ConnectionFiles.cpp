/*
 * Turns the data link files of a folder into the connection names offered for choice, and makes
 * names fit for file names. It creates empty data link files and creates the production tables in
 * the database a connection names. It also registers the translated texts for the entry for no
 * connection. The functions are static and share no state here; List filters names through
 * CProgramConfig's checks, and CreateProductionTables opens and closes a database connection of
 * its own on each call.
 */
#include "ConnectionFiles.h"

#include <QDir>
#include <QFileInfo>

#include "AtomicFile.h"
#include "CalibrationStringIds.h"
#include "OsrProductionDb.h"
#include "ProgramConfig.h"
#include "StringModule.h"
#include "TextCodec.h"
#include "TraceLog.h"
#include "WinAppBase.h"

namespace {
const QString kDataLinkSuffix = QStringLiteral(".udl");
} // namespace

QStringList CConnectionFiles::List(const QString& folder)
{
    QStringList names;
    // Only readable plain files matching "*.udl" are taken, sorted by name without regard to case;
    // the folder is read through QDir, so the working directory is not touched.
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*") + kDataLinkSuffix},
                                                           QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        // "a.b.udl" is the connection "a.b"; a name the program would never open is not offered.
        const QString name = file.fileName().chopped(kDataLinkSuffix.size());
        if (!CProgramConfig::IsNoConnection(name) && CProgramConfig::IsPlainConnectionName(name))
            names.append(name);
    }
    return names;
}

QString CConnectionFiles::SanitiseName(const QString& name)
{
    QString sanitised = name;
    // Each of the five characters is replaced in place and the length stays the same, so "a:b/c"
    // becomes "a_b_c".
    for (QChar& c : sanitised)
        if (QStringLiteral("\\?*:/").contains(c))
            c = '_';
    return sanitised;
}

CConnectionFiles::Creation CConnectionFiles::CreateEmpty(const QString& path, bool replace)
{
    // Without replace, an existing file is left as it is; with replace, it is overwritten with
    // zero bytes.
    if (!replace && QFileInfo::exists(path))
        return Creation::Exists;
    QString error;
    // The empty content is written atomically, with owner read and write permission only; on
    // failure the error text is logged in code page 1252.
    if (!WriteFileAtomically(path, QByteArray(), &error, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        OSR_ERROR("CreateEmpty FAILED %s", ToCp1252(error).c_str());
        return Creation::Failed;
    }
    return Creation::Created;
}

CConnectionFiles::TableCreation CConnectionFiles::CreateProductionTables(const QString& name)
{
    // Always a connection of its own: the open production database may be another one, or
    // the same name before its file was configured anew.
    OsrProductionDb database;
    const QString dataLink = CProgramConfig::ConnectionFileOf(name);
    // An empty path from ConnectionFileOf, for a name with no configured file, counts as an open
    // failure, the same as a failed Open.
    if (dataLink.isEmpty() || FAILED(database.Open(dataLink)))
        return TableCreation::OpenFailed;
    TableCreation result = TableCreation::AlreadyThere;
    // Tables are created only when the structure check fails; a passing check leaves the database
    // unchanged and gives AlreadyThere.
    if (!database.CheckStructure())
        result = database.CreateTables() ? TableCreation::Created : TableCreation::Failed;
    // Once the open succeeded, the connection is closed on every path, whatever the result.
    database.Close();
    return result;
}

void CConnectionFiles::RegisterNoConnectionTexts(CWinAppBase& app)
{
    for (const char* code : {"de", "en"}) {
        // The language built into the program needs no module.
        if (code == app.GetBuiltinLanguage())
            continue;
        CStringTable module;
        // A module counts as loaded when Load returns 0, and only then is its no-connection text
        // added; a module that fails to load is skipped without a message.
        if (CStringModule::Load(app.LanguageModulePath(code), module) == 0)
            CProgramConfig::AddNoConnectionText(module.Get(IDS_NO_DB_CONNECTION));
    }
}
