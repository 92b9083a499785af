// Any bytes as a configuration file: a file that reads runs only a DELETE
// of a configuration table, once and before its first rows, and INSERTs
// into such tables, each with the line it began on; one that does not read
// runs nothing and names a line of the file.
#include <ConfigFileReader.h>
#include <StatementCheck.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

// The table a statement of the reader names.
std::string tableOf(const std::string& statement, size_t from)
{
    check(statement.size() > from && statement[from] == '`');
    size_t close = statement.find('`', from + 1);
    check(close != std::string::npos);
    return statement.substr(from + 1, close - from - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int lineCount = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    ConfigFileReader reader;
    const bool read = reader.read(text);
    check(reader.lines().size() == reader.statements().size());
    if (!read) {
        check(reader.problem() != ConfigFileReader::Problem::None);
        check(reader.statements().empty());
        check(reader.problemLine() >= 0 && reader.problemLine() <= lineCount);
        return 0;
    }
    check(reader.problem() == ConfigFileReader::Problem::None);
    std::set<std::string> cleared;
    int previous = 0;
    for (size_t i = 0; i < reader.statements().size(); ++i) {
        const std::string& statement = reader.statements()[i];
        check(reader.lines()[i] >= previous && reader.lines()[i] <= lineCount);
        previous = reader.lines()[i];
        check(statement.size() <= ConfigFileReader::kMaxStatement);
        if (statement.rfind("DELETE FROM ", 0) == 0) {
            std::string table = tableOf(statement, 12);
            check(statement == "DELETE FROM `" + table + "`");
            check(sharedata::StatementCheck::knownTable(table));
            check(cleared.insert(table).second);
            check(sharedata::StatementCheck::classify(statement) == sharedata::StatementCheck::Kind::Delete);
            continue;
        }
        check(statement.rfind("INSERT INTO ", 0) == 0);
        std::string table = tableOf(statement, 12);
        check(sharedata::StatementCheck::knownTable(table));
        check(cleared.count(table) == 1);
    }
    return 0;
}
