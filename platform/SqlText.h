#pragma once
// SQL as text: quoted names, the tokens of a statement, the statements of a script, and the
// words that PostgreSQL reads differently from SQLite. Statements and scripts are written the
// way SQLite reads them; this is the one place that turns them into PostgreSQL's wording.

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

enum class SqlEngine { SQLite, PostgreSQL, ODBC, Other };

// The name quoted as an identifier of the engine, or empty when it cannot be one there: an
// empty name, a NUL character, or on PostgreSQL more than 63 bytes (the server would cut it
// silently to another name). Names are quoted with '"', or with the characters an ODBC driver
// names (an opening '[' closes with ']'); a closing quote inside is doubled.
QString QuoteIdentifier(SqlEngine engine, const QString& name, QChar open = u'"', QChar close = u'"');

// The spelling a name written without quotes in a statement gets in the schema: PostgreSQL
// folds A to Z to lower case, the others keep it.
QString UnquotedSpelling(SqlEngine engine, const QString& name);

struct SqlToken
{
    enum Kind {
        Space,
        Comment,     // "-- ..." to the end of the line, or "/* ... */"
        Literal,     // '...', a doubled quote inside
        QuotedName,  // "...", a doubled quote inside
        BracketName, // [...]
        Word,
        Number,
        Symbol, // any other single character
    };
    Kind kind;
    QString text;
};

// The tokens in order; joined they give the text again. An unterminated literal or quoted
// name runs to the end; an unclosed '[' is a symbol.
std::vector<SqlToken> TokenizeSql(const QString& text);

// The statements of a script, split at the ';' outside literals, names and comments, without
// their comments; pieces that hold only blanks and comments are left out.
QStringList SplitSqlScript(const QString& text);

// A statement in the engine's own words (unchanged but for PostgreSQL): [bracketed] names
// become quoted names, spelled as the server folds the name when it could stand without
// quotes (so they find what the schema scripts made), else as they stand; "WHERE 1" and "WHERE 0" become TRUE and FALSE; LIKE, which ignores case in
// SQLite and Jet, becomes ILIKE.
QString TranslateStatement(SqlEngine engine, const QString& statement);

// A statement of a script written for sqlite3, for loading it on the engine (unchanged but
// for PostgreSQL): on top of TranslateStatement, the column types of CREATE TABLE and
// ALTER TABLE take PostgreSQL's forms with SQLite's behaviour (REAL double precision, TEXT
// compared byte by byte as SQLite does, BLOB bytea, INTEGER PRIMARY KEY numbering rows
// inserted without it) and X'..' blob literals become bytea.
QString TranslateScriptStatement(SqlEngine engine, const QString& statement);
