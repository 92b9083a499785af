// The one check that stands between a configuration file chosen by the user
// and the database: a common command runs only "DELETE FROM <table>" or
// "INSERT INTO <table> [(columns)] VALUES (literals), ..." on a table of
// the configuration, one statement, no comments, literals only.
#pragma once

#include <string>
#include <vector>

namespace sharedata {

class StatementCheck {
public:
    enum class Kind { Refused, Delete, Insert };

    // What the text is; table receives the table it names.
    static Kind classify(const std::string& text, std::string* table = nullptr);
    static bool knownTable(const std::string& name);
    // Every table of the configuration, the users' own two last (an import
    // that replaces them runs with the rights of a user it may replace).
    static std::vector<std::string> tables();
};

} // namespace sharedata
