#pragma once
// The production-database connections the settings page offers: the data link files of the
// program folder, new (empty) ones, and the production tables in the database one names.

#include <QString>
#include <QStringList>

class CWinAppBase;

class CConnectionFiles
{
public:
    // The names of the folder's "*.udl" files without the extension, sorted; a file named
    // like the entry for no connection, or one that could never be opened, is left out. The
    // working directory stays as it is.
    static QStringList List(const QString& folder);

    // "\", "?", "*", ":" and "/" become "_".
    static QString SanitiseName(const QString& name);

    enum class Creation { Created, Exists, Failed };
    // Creates the empty data link file, readable by its owner only. An existing file (it may
    // hold a password) is emptied only when replace is set.
    static Creation CreateEmpty(const QString& path, bool replace);

    enum class TableCreation {
        OpenFailed,   // the connection could not be opened
        AlreadyThere, // all production tables exist as defined; nothing was changed
        Created,
        Failed, // none were created
    };
    // Creates the production tables in the database of a connection name, through a
    // connection of its own that is closed again.
    static TableCreation CreateProductionTables(const QString& name);

    // Registers text 238 of the language modules beside the program, so that the entry for
    // no connection is recognised in the language it was stored in.
    static void RegisterNoConnectionTexts(CWinAppBase& app);
};
