/*
 * Decides whether a text is one plain DELETE or INSERT on a configuration table and refuses
 * everything else. Lexer cuts the text into tokens on demand; classify matches them against the
 * two allowed shapes and leaves the lists in parentheses to columns, row and literal. The helpers
 * share one lexer, so each has to consume exactly its own tokens before the next one runs.
 * Whatever lies outside the small grammar becomes Token::Bad, which no step accepts.
 */
#include "StatementCheck.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace sharedata {

namespace {

// knownTable compares these byte for byte, so case counts: archiveInfo is found, archiveinfo is
// not.
const char* const kTables[] = {"serverinfo",    "device",        "devicedriverinfo", "channel",         "channelproperty",
                               "storage",       "archiveInfo",   "userinfo",         "userrights",      "usercameras",
                               "onlineschedules", "recordschedules", "speedupschedules", "cameraschedule", "alarminfo",
                               "viewgroupinfo", "groupinfo",     "viewinfo",         "viewitem",        "viewiteminfo",
                               "carousel",      "mapinfo",       "mapitemparam",     "nodeinfo",        "nodeelement"};

// Number also stands for x'..' and b'..' literals. End and Bad are both refused wherever the
// grammar still expects a token.
enum class Token { Word, Quoted, String, Number, Open, Close, Comma, End, Bad };

// Reads the text as the server's lexer does for the forms allowed here:
// strings in single quotes with backslash escapes and doubled quotes,
// back-quoted names, plain words and numbers. Everything else (comments,
// operators, double quotes, control bytes) ends the check.
class Lexer {
public:
    // Keeps a reference, not a copy, so the text must outlive the lexer.
    explicit Lexer(const std::string& text) : m_text(text) {}

    // The first character picks the reader, and a successful reader leaves m_at just behind its
    // token. value is cleared on each call, so a caller must use the old one first.
    Token next(std::string& value)
    {
        skipSpace();
        value.clear();
        if (m_at >= m_text.size())
            return Token::End;
        char c = m_text[m_at];
        if (c == '(' || c == ')' || c == ',') {
            ++m_at;
            return c == '(' ? Token::Open : c == ')' ? Token::Close : Token::Comma;
        }
        if (c == '\'')
            return string(value);
        if (c == '`')
            return quoted(value);
        // The sign belongs to the number: -5 is one token, while 1-5 gives 1 and then -5, which
        // row refuses because no comma stands between them.
        if (c == '-' || c == '+' || std::isdigit(static_cast<unsigned char>(c)) || c == '.')
            return number(value);
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
            return word(value);
        // Double quotes, # and / end here. A -- comment goes to number instead and fails there for
        // want of digits.
        return Token::Bad;
    }

    // Only white space and at most one semicolon may follow the statement.
    bool atEnd()
    {
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at] == ';') {
            ++m_at;
            skipSpace();
        }
        return m_at == m_text.size();
    }

    // Leaves the semicolon in place for atEnd, which has to count it.
    bool peekSemicolonOrEnd()
    {
        skipSpace();
        return m_at == m_text.size() || m_text[m_at] == ';';
    }

private:
    void skipSpace()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\r' ||
                                        m_text[m_at] == '\n'))
            ++m_at;
    }

    // Starts on the opening quote. value gets the raw text, with escapes and doubled quotes as
    // written: 'it''s' gives it''s.
    Token string(std::string& value)
    {
        ++m_at;
        while (m_at < m_text.size()) {
            char c = m_text[m_at];
            // The byte after a backslash is taken along unseen, so \' does not close the string;
            // 'a\' therefore runs to the end of the text and is Bad.
            if (c == '\\') {
                if (m_at + 1 >= m_text.size())
                    return Token::Bad;
                value += m_text.substr(m_at, 2);
                m_at += 2;
                continue;
            }
            if (c == '\'') {
                if (m_at + 1 < m_text.size() && m_text[m_at + 1] == '\'') {
                    value += "''";
                    m_at += 2;
                    continue;
                }
                ++m_at;
                return Token::String;
            }
            if (c == '\0')
                return Token::Bad;
            value += c;
            ++m_at;
        }
        return Token::Bad;
    }

    // Only letters, digits and underscores may stand between the back quotes; a dot, a space or an
    // empty name gives Bad.
    Token quoted(std::string& value)
    {
        ++m_at;
        while (m_at < m_text.size()) {
            char c = m_text[m_at];
            if (c == '`') {
                ++m_at;
                return value.empty() ? Token::Bad : Token::Quoted;
            }
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                return Token::Bad;
            value += c;
            ++m_at;
        }
        return Token::Bad;
    }

    Token number(std::string& value)
    {
        size_t begin = m_at;
        if (m_text[m_at] == '-' || m_text[m_at] == '+')
            ++m_at;
        if (m_at + 1 < m_text.size() && m_text[m_at] == '0' && (m_text[m_at + 1] == 'x' || m_text[m_at + 1] == 'X')) {
            m_at += 2;
            size_t digits = m_at;
            while (m_at < m_text.size() && std::isxdigit(static_cast<unsigned char>(m_text[m_at])))
                ++m_at;
            // 0x1F passes; 0x without digits and the signed -0x1F do not.
            if (m_at == digits || m_text[begin] == '-' || m_text[begin] == '+')
                return Token::Bad;
        } else {
            size_t digits = 0;
            while (m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at]))) {
                ++m_at;
                ++digits;
            }
            if (m_at < m_text.size() && m_text[m_at] == '.') {
                ++m_at;
                while (m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at]))) {
                    ++m_at;
                    ++digits;
                }
            }
            // digits counts both sides of the point, so 5. and .5 pass while a lone point or sign
            // fails.
            if (digits == 0)
                return Token::Bad;
            if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
                ++m_at;
                if (m_at < m_text.size() && (m_text[m_at] == '-' || m_text[m_at] == '+'))
                    ++m_at;
                size_t exponent = m_at;
                while (m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at])))
                    ++m_at;
                if (m_at == exponent)
                    return Token::Bad;
            }
        }
        // A number runs straight into a word ("1e", "12abc") in no literal.
        if (m_at < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '_'))
            return Token::Bad;
        value = m_text.substr(begin, m_at - begin);
        return Token::Number;
    }

    Token word(std::string& value)
    {
        while (m_at < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '_'))
            value += m_text[m_at++];
        // x'..' and b'..' are literals; other words before a quote are not.
        if (m_at < m_text.size() && m_text[m_at] == '\'') {
            std::string lowered = value;
            for (char& c : lowered)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // A character set introducer: the string is the next token.
            if (lowered.size() > 1 && lowered[0] == '_')
                return Token::Word;
            if (lowered != "x" && lowered != "b")
                return Token::Bad;
            // string reads the body, then each character is checked: x'1F' passes, b'102' fails at
            // the 2. value keeps just the prefix letter.
            std::string body;
            if (string(body) != Token::String)
                return Token::Bad;
            for (char c : body) {
                if (lowered == "x" ? !std::isxdigit(static_cast<unsigned char>(c)) : (c != '0' && c != '1'))
                    return Token::Bad;
            }
            return Token::Number;
        }
        return Token::Word;
    }

    const std::string& m_text;
    size_t m_at = 0;
};

// expected must be in capitals, since only the token's letters are raised. A back-quoted name is
// no keyword, because its token is Quoted.
bool keyword(Token token, const std::string& value, const char* expected)
{
    if (token != Token::Word || value.size() != std::strlen(expected))
        return false;
    for (size_t i = 0; i < value.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(value[i])) != expected[i])
            return false;
    }
    return true;
}

// Writes table as soon as the name matches. A statement refused further on has already set it, so
// callers must look at the returned kind first.
bool tableName(Token token, const std::string& value, std::string* table)
{
    if ((token != Token::Word && token != Token::Quoted) || !StatementCheck::knownTable(value))
        return false;
    if (table != nullptr)
        *table = value;
    return true;
}

// One value of a row: a number, a string (with an optional character set
// introducer), or NULL.
bool literal(Lexer& lexer, Token token, const std::string& value)
{
    if (token == Token::Number || token == Token::String)
        return true;
    if (keyword(token, value, "NULL"))
        return true;
    // The introducer is a token of its own, so the string is still to be read: _utf8'abc' takes
    // two tokens, with or without space between them.
    if (token == Token::Word && value.size() > 1 && value[0] == '_') {
        std::string next;
        return lexer.next(next) == Token::String;
    }
    return false;
}

// Starts behind the opening parenthesis and consumes the closing one. An empty list and a trailing
// comma fail, as a name must come first each time. The names are not compared with the table's
// columns.
bool columns(Lexer& lexer)
{
    std::string value;
    for (;;) {
        Token name = lexer.next(value);
        if (name != Token::Word && name != Token::Quoted)
            return false;
        Token after = lexer.next(value);
        if (after == Token::Close)
            return true;
        if (after != Token::Comma)
            return false;
    }
}

// Same walk as columns, with literals: (1, NULL) passes, () does not.
bool row(Lexer& lexer)
{
    std::string value;
    for (;;) {
        Token token = lexer.next(value);
        if (!literal(lexer, token, value))
            return false;
        Token after = lexer.next(value);
        if (after == Token::Close)
            return true;
        if (after != Token::Comma)
            return false;
    }
}

} // namespace

// The two user tables stand in the middle of kTables, so they are skipped in the loop and
// appended; usercameras keeps its place.
std::vector<std::string> StatementCheck::tables()
{
    std::vector<std::string> out;
    for (const char* table : kTables) {
        if (std::strcmp(table, "userinfo") != 0 && std::strcmp(table, "userrights") != 0)
            out.push_back(table);
    }
    out.push_back("userinfo");
    out.push_back("userrights");
    return out;
}

bool StatementCheck::knownTable(const std::string& name)
{
    for (const char* table : kTables) {
        if (name == table)
            return true;
    }
    return false;
}

StatementCheck::Kind StatementCheck::classify(const std::string& text, std::string* table)
{
    // Refused wherever it stands, even inside a string: code that takes the text as a C string
    // would stop there and see a different statement.
    if (text.find('\0') != std::string::npos)
        return Kind::Refused;
    Lexer lexer(text);
    std::string value;
    Token verb = lexer.next(value);
    if (keyword(verb, value, "DELETE")) {
        Token from = lexer.next(value);
        if (!keyword(from, value, "FROM"))
            return Kind::Refused;
        Token name = lexer.next(value);
        if (!tableName(name, value, table))
            return Kind::Refused;
        // The end must follow the name directly, so a WHERE or LIMIT is refused and only a delete
        // of the whole table passes.
        return lexer.atEnd() ? Kind::Delete : Kind::Refused;
    }
    if (!keyword(verb, value, "INSERT"))
        return Kind::Refused;
    Token into = lexer.next(value);
    if (!keyword(into, value, "INTO"))
        return Kind::Refused;
    Token name = lexer.next(value);
    if (!tableName(name, value, table))
        return Kind::Refused;
    // The column list is optional. Either way token holds the word behind the table or the list
    // when VALUES is checked.
    Token token = lexer.next(value);
    if (token == Token::Open) {
        if (!columns(lexer))
            return Kind::Refused;
        token = lexer.next(value);
    }
    if (!keyword(token, value, "VALUES") && !keyword(token, value, "VALUE"))
        return Kind::Refused;
    // One turn for each row. "(1), (2);" reads a row, a comma, a row, then sees the semicolon and
    // lets atEnd decide. After a trailing comma no parenthesis opens, and an ON DUPLICATE KEY is
    // no comma, so both are refused.
    for (;;) {
        if (lexer.next(value) != Token::Open || !row(lexer))
            return Kind::Refused;
        if (lexer.peekSemicolonOrEnd())
            return lexer.atEnd() ? Kind::Insert : Kind::Refused;
        if (lexer.next(value) != Token::Comma)
            return Kind::Refused;
    }
}

} // namespace sharedata
