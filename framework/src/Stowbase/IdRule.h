// Numbering of new rows: each inserted row gets the table's largest Id plus
// one, plus two, and so on. Reading the largest Id and inserting run as one
// unit under a named server lock per table, so two inserters (threads sharing
// the connection, or other connections and processes) never hand out one Id
// twice, while readers of the table are never held up and no table-lock
// right is needed.
#pragma once

#include <Stowaccess/DataAccess.h>

#include <cstdint>
#include <functional>
#include <string>

namespace stowbase {

class IdRule {
public:
    // build(base) gives the statement whose rows carry base + 1 ... base +
    // rows. The base is 0 for an empty table and when the largest Id cannot
    // be read. Answers the layer's value of that statement, or -1 with a log
    // line when the numbering lock stays taken or the Ids would pass the
    // largest int (nothing is written then).
    static int64_t insertNumbered(stowaccess::DataAccess* access, const std::string& db, const std::string& table,
                                  int rows, const std::function<std::string(int base)>& build);

    // The largest Id of the table, 0 when empty or unreadable.
    static int readBase(stowaccess::DataAccess* access, const std::string& db, const std::string& table);

    // The server lock that numbering rows of a table takes.
    static std::string lockName(const std::string& db, const std::string& table);

    // How long an inserter waits for the numbering lock.
    static constexpr int kLockWaitSeconds = 30;

private:
    static int64_t insertLocked(stowaccess::DataAccess* access, const std::string& db, const std::string& table,
                                int rows, const std::function<std::string(int base)>& build);
};

}  // namespace stowbase
