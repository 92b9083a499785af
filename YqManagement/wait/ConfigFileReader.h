// Reads a configuration file as the export writes it (CONFIG-FILE.md): the
// statements that replace the tables' rows, each with the line it began on,
// or the first problem and its line. Nothing else of the file is run: its
// comments, table definitions, locks and settings are read past.
#pragma once

#include "YqManagementGlobal.h"

#include <deque>
#include <istream>
#include <string>
#include <vector>

class YQMANAGEMENT_EXPORT ConfigFileReader
{
public:
    enum class Problem {
        None,
        Empty,
        NotUtf8,
        LineTooLong,
        StatementTooLong,
        UnknownLine,
        UnknownTable,
        Unfinished,
        TextAfterCompletion,
        NoCompletionLine,
    };

    // A line holds at most this many bytes, its line end included; a
    // statement of several lines at most kMaxStatement.
    static constexpr size_t kMaxLine = 1048576;
    static constexpr size_t kMaxStatement = 16 * 1048576;

    // A larger line limit (at least kMaxLine): an export takes the rows the
    // server holds, up to its largest statement. Statements may then be
    // that long too.
    void setMaxLine(size_t bytes) { _maxLine = bytes > kMaxLine ? bytes : kMaxLine; }
    size_t maxLine() const { return _maxLine; }
    size_t maxStatement() const { return _maxLine > kMaxStatement ? _maxLine : kMaxStatement; }

    // Reads the whole text of a file, from its text or line by line from
    // a stream. True when it is a complete configuration file.
    bool read(const std::string& text);
    bool read(std::istream& in);

    Problem problem() const { return _problem; }
    // The line of the problem, counted from 1 (0 for the whole file).
    int problemLine() const { return _problemLine; }
    // The table an UnknownTable problem names.
    const std::string& problemTable() const { return _problemTable; }

    // In order: a back-quoted "DELETE FROM" for each table before the
    // first of its rows (or where the file defines a table it has no rows
    // for), then its INSERT statements; a table comes once however often
    // the file returns to it.
    std::deque<std::string>& statements() { return _statements; }
    // The line each statement began on.
    const std::vector<int>& lines() const { return _lines; }

private:
    bool readLine(const std::string& line, int number);
    bool fail(Problem problem, int line, const std::string& table = std::string());
    void clearTable(const std::string& table, int line);
    bool namedTable(const std::string& line, size_t from, int number, std::string* table);

    enum class Block { None, Insert, Create };

    size_t _maxLine = kMaxLine;
    Problem _problem = Problem::None;
    int _problemLine = 0;
    std::string _problemTable;
    std::deque<std::string> _statements;
    std::vector<int> _lines;
    std::vector<std::string> _cleared;
    Block _block = Block::None;
    int _blockLine = 0;
    bool _completed = false;
};
