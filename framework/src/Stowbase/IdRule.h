// Numbering of new rows: each inserted row gets the table's largest Id plus
// one, plus two, and so on. Reading the largest Id and inserting run as one
// unit under a write lock of the table, so two inserters (threads sharing the
// connection, or other connections) never hand out one Id twice.
#pragma once

#include <Stowaccess/DataAccess.h>

#include <cstdint>
#include <functional>
#include <string>

namespace stowbase {

class IdRule {
public:
    // build(base) gives the INSERT whose rows carry base + 1, base + 2, ...
    // The base is 0 for an empty table and when the largest Id cannot be read.
    // Answers the layer's value of the INSERT, or -1 when the table cannot be
    // locked (nothing is inserted then).
    static int64_t insertNumbered(stowaccess::DataAccess* access, const std::string& db, const std::string& table,
                                  const std::function<std::string(int base)>& build);

    // The largest Id of the table, 0 when empty or unreadable.
    static int readBase(stowaccess::DataAccess* access, const std::string& db, const std::string& table);
};

}  // namespace stowbase
