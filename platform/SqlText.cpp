/*
 * Tokenizes SQL written for SQLite and rewrites it for PostgreSQL. TokenizeSql cuts text into
 * spaces, comments, literals, quoted and bracketed names, numbers, words and one-character
 * symbols; joining the token texts gives the input back. SplitSqlScript splits on semicolon
 * symbols only, so semicolons inside literals, names and comments never split. TranslateStatement
 * rewrites bracketed names, LIKE and constant WHERE conditions. TranslateScriptStatement first
 * maps column types and blob literals, then applies the same rewrite. Other engines get the text
 * unchanged.
 */
#include "SqlText.h"

namespace {

// PostgreSQL keeps identifiers of at most 63 bytes and cuts longer ones.
constexpr qsizetype kPostgreSqlNameBytes = 63;

bool IsWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool IsWordPart(QChar c)
{
    // '$' may continue a word but never start one, so "$1" is a symbol followed by a number.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// A name that could stand without quotes (the schema scripts write names so).
bool IsPlainName(const QString& name)
{
    // "Order_1" is plain, while "1st" and "my name" are not.
    if (name.isEmpty() || !IsWordStart(name[0]))
        return false;
    for (QChar c : name) {
        if (!IsWordPart(c))
            return false;
    }
    return true;
}

// The end of a quoted piece that starts at start with quote (a doubled quote stays inside).
qsizetype QuotedEnd(const QString& text, qsizetype start, QChar quote)
{
    // For "'it''s' x" from 0, the doubled quote at 3 and 4 is skipped and the quote at 6 ends it,
    // giving 7. An unclosed quote runs to the end of the text.
    qsizetype end = start + 1;
    while (end < text.size()) {
        if (text[end] == quote) {
            if (end + 1 < text.size() && text[end + 1] == quote) {
                end += 2;
                continue;
            }
            return end + 1;
        }
        ++end;
    }
    return text.size();
}

bool IsWord(const SqlToken& token, const char* word)
{
    return token.kind == SqlToken::Word && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool IsSignificant(const SqlToken& token)
{
    return token.kind != SqlToken::Space && token.kind != SqlToken::Comment;
}

// The next significant token after index, or tokens.size().
std::size_t NextSignificant(const std::vector<SqlToken>& tokens, std::size_t index)
{
    std::size_t next = index + 1;
    while (next < tokens.size() && !IsSignificant(tokens[next]))
        ++next;
    return next;
}

// "WHERE 1": the whole condition is a number, and no operator follows it.
bool IsConstantCondition(const std::vector<SqlToken>& tokens, std::size_t number)
{
    // Only all-digit numbers count: "1" and "00" pass, "1.0" and "1e3" do not. An operator after
    // the number, as in "WHERE 1 = x", makes it part of an expression. A word, a closing
    // parenthesis or the end keep it constant.
    if (number >= tokens.size() || tokens[number].kind != SqlToken::Number)
        return false;
    for (QChar c : tokens[number].text) {
        if (!c.isDigit())
            return false;
    }
    const std::size_t next = NextSignificant(tokens, number);
    return next >= tokens.size() || tokens[next].kind != SqlToken::Symbol ||
           !QStringLiteral("=<>!+-*/%|&^").contains(tokens[next].text);
}

QString TranslateTokensForPostgreSql(const std::vector<SqlToken>& tokens)
{
    QString out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken& token = tokens[i];
        // [Order] becomes "order", folded as the server folds plain names, and [My Table] stays
        // "My Table" with its case. When QuoteIdentifier refuses the name (empty, NUL, over 63
        // bytes), the bracketed text goes out unchanged.
        if (token.kind == SqlToken::BracketName) {
            // A plain name gets the spelling the server gave it when a script wrote it plainly,
            // quoted so that reserved words (ORDER, USER ...) stay names as in brackets.
            const QString name = token.text.mid(1, token.text.size() - 2);
            const QString quoted = QuoteIdentifier(
                SqlEngine::PostgreSQL, IsPlainName(name) ? UnquotedSpelling(SqlEngine::PostgreSQL, name) : name);
            out += quoted.isEmpty() ? token.text : quoted;
        } else if (IsWord(token, "LIKE")) {
            // SQLite's LIKE ignores ASCII case by default; ILIKE keeps that behaviour on
            // PostgreSQL.
            out += QLatin1String("ILIKE");
        } else if (IsWord(token, "WHERE") && IsConstantCondition(tokens, NextSignificant(tokens, i))) {
            // The spaces and comments between WHERE and the number are copied. An all-zero number
            // gives FALSE and any other gives TRUE, and setting i to the number skips it.
            const std::size_t number = NextSignificant(tokens, i);
            out += token.text;
            for (std::size_t between = i + 1; between < number; ++between)
                out += tokens[between].text;
            out += tokens[number].text.count(QLatin1Char('0')) == tokens[number].text.size() ? QLatin1String("FALSE")
                                                                                             : QLatin1String("TRUE");
            i = number;
        } else {
            out += token.text;
        }
    }
    return out;
}

// The column types of a table definition: a type word follows a column name, which follows
// "(", ",", ADD or COLUMN.
QString TranslateScriptTokensForPostgreSql(std::vector<SqlToken> tokens)
{
    std::vector<std::size_t> significant;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (IsSignificant(tokens[i]))
            significant.push_back(i);
    }
    const auto at = [&](std::size_t k) -> const SqlToken* {
        return k < significant.size() ? &tokens[significant[k]] : nullptr;
    };
    // size > 2 guarantees that at(0) and at(1) exist.
    const bool definesTable =
        significant.size() > 2 && (IsWord(*at(0), "CREATE") || IsWord(*at(0), "ALTER")) && IsWord(*at(1), "TABLE");
    for (std::size_t k = 0; k < significant.size(); ++k) {
        SqlToken& token = tokens[significant[k]];
        // X'0A1B': a blob literal.
        if ((IsWord(token, "X")) && significant[k] + 1 < tokens.size() &&
            tokens[significant[k] + 1].kind == SqlToken::Literal) {
            SqlToken& literal = tokens[significant[k] + 1];
            token.text.clear();
            literal.text = QStringLiteral("'\\x") + literal.text.mid(1) + QStringLiteral("::bytea");
            continue;
        }
        // Types are rewritten only in CREATE or ALTER TABLE, and only from the third significant
        // token on, so at(k - 1) and at(k - 2) exist.
        if (!definesTable || k < 2 || token.kind != SqlToken::Word)
            continue;
        const SqlToken* column = at(k - 1);
        const SqlToken* before = at(k - 2);
        // In "CREATE TABLE t (id INTEGER PRIMARY KEY, v REAL)", INTEGER follows id after "(" and
        // becomes an identity because PRIMARY follows. REAL follows v after "," and becomes DOUBLE
        // PRECISION. PRIMARY follows INTEGER, not "(", so it stays.
        const bool typePosition = (column->kind == SqlToken::Word || column->kind == SqlToken::QuotedName) &&
                                  (before->text == QLatin1String("(") || before->text == QLatin1String(",") ||
                                   IsWord(*before, "COLUMN") || IsWord(*before, "ADD"));
        if (!typePosition)
            continue;
        if (IsWord(token, "REAL"))
            token.text = QStringLiteral("DOUBLE PRECISION");
        else if (IsWord(token, "BLOB"))
            token.text = QStringLiteral("BYTEA");
        else if (IsWord(token, "TEXT"))
            token.text = QStringLiteral("TEXT COLLATE \"C\"");
        else if (IsWord(token, "INTEGER") && at(k + 1) && IsWord(*at(k + 1), "PRIMARY"))
            token.text = QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY");
    }
    return TranslateTokensForPostgreSql(tokens);
}

} // namespace

QString QuoteIdentifier(SqlEngine engine, const QString& name, QChar open, QChar close)
{
    // Empty or NUL-holding names give empty, which callers read as no name. On PostgreSQL a name
    // over 63 UTF-8 bytes is refused, not cut. Each close character is doubled, so with double
    // quotes a"b becomes "a""b".
    if (name.isEmpty() || name.contains(QChar(0)))
        return QString();
    if (engine == SqlEngine::PostgreSQL && name.toUtf8().size() > kPostgreSqlNameBytes)
        return QString();
    return open + QString(name).replace(close, QString(2, close)) + close;
}

QString UnquotedSpelling(SqlEngine engine, const QString& name)
{
    if (engine != SqlEngine::PostgreSQL)
        return name;
    // The server folds only A to Z in a multi-byte encoding.
    QString folded = name;
    // "ÄBc" becomes "Äbc"; only ASCII capitals change.
    for (QChar& c : folded) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}

std::vector<SqlToken> TokenizeSql(const QString& text)
{
    std::vector<SqlToken> tokens;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        // The default is one character as a Symbol, so "(", ",", ";" and "=" each stand alone.
        SqlToken::Kind kind = SqlToken::Symbol;
        qsizetype end = i + 1;
        if (c.isSpace()) {
            kind = SqlToken::Space;
            while (end < size && text[end].isSpace())
                ++end;
        } else if (c == QLatin1Char('-') && i + 1 < size && text[i + 1] == QLatin1Char('-')) {
            kind = SqlToken::Comment;
            // The comment ends before the newline, which becomes a Space token of its own. Without
            // a newline it runs to the end.
            end = text.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? size : end;
        } else if (c == QLatin1Char('/') && i + 1 < size && text[i + 1] == QLatin1Char('*')) {
            kind = SqlToken::Comment;
            end = text.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment runs to the end of the text.
            end = end < 0 ? size : end + 2;
        } else if (c == QLatin1Char('\'')) {
            kind = SqlToken::Literal;
            end = QuotedEnd(text, i, c);
        } else if (c == QLatin1Char('"')) {
            kind = SqlToken::QuotedName;
            end = QuotedEnd(text, i, c);
        } else if (c == QLatin1Char('[') && text.indexOf(QLatin1Char(']'), i + 1) > 0) {
            kind = SqlToken::BracketName;
            end = text.indexOf(QLatin1Char(']'), i + 1) + 1;
        } else if (c.isDigit()) {
            kind = SqlToken::Number;
            // Numbers take the letters, digits, underscores, $ and dots that follow, so 1.5, 0x1F
            // and 1e3 are each one token.
            while (end < size && (IsWordPart(text[end]) || text[end] == QLatin1Char('.')))
                ++end;
        } else if (IsWordStart(c)) {
            kind = SqlToken::Word;
            while (end < size && IsWordPart(text[end]))
                ++end;
        }
        tokens.push_back({kind, text.mid(i, end - i)});
        i = end;
    }
    return tokens;
}

QStringList SplitSqlScript(const QString& text)
{
    QStringList statements;
    QString statement;
    bool meaningful = false;
    for (const SqlToken& token : TokenizeSql(text)) {
        // "a; ;b" gives "a" and "b", because the middle piece has no significant token and is
        // dropped.
        if (token.kind == SqlToken::Symbol && token.text == QLatin1String(";")) {
            if (meaningful)
                statements << statement.trimmed();
            statement.clear();
            meaningful = false;
            continue;
        }
        // Comments stay out: some ODBC drivers read a ';' in them as the end of the statement.
        statement += token.kind == SqlToken::Comment ? QStringLiteral(" ") : token.text;
        meaningful = meaningful || IsSignificant(token);
    }
    if (meaningful)
        statements << statement.trimmed();
    return statements;
}

QString TranslateStatement(SqlEngine engine, const QString& statement)
{
    return engine == SqlEngine::PostgreSQL ? TranslateTokensForPostgreSql(TokenizeSql(statement)) : statement;
}

QString TranslateScriptStatement(SqlEngine engine, const QString& statement)
{
    return engine == SqlEngine::PostgreSQL ? TranslateScriptTokensForPostgreSql(TokenizeSql(statement)) : statement;
}
