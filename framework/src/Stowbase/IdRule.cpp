#include "IdRule.h"

#include <Stowaccess/ResultSet.h>

#include <cstdio>

namespace stowbase {

int IdRule::readBase(stowaccess::DataAccess* access, const std::string& db, const std::string& table)
{
    char text[1024] = {};
    std::snprintf(text, sizeof(text), "select max(%s) as %s from %s", "Id", "Id", table.c_str());
    int base = 0;
    stowaccess::ResultSet* rs = access->Query(db, text);
    if (rs != nullptr && rs->rowsCount() != 0 && rs->next())
        base = static_cast<int>(rs->getUInt("Id"));
    stowaccess::DataAccess::ReleaseResulitSet(rs);
    return base;
}

int64_t IdRule::insertNumbered(stowaccess::DataAccess* access, const std::string& db, const std::string& table,
                               const std::function<std::string(int base)>& build)
{
    // The connection stays ours from the lock to the unlock, and the table
    // lock keeps other connections out between reading and inserting.
    stowaccess::ExclusiveSection section(*access);
    if (access->Execute(db, "LOCK TABLES " + table + " WRITE") < 0)
        return -1;
    int base = readBase(access, db, table);
    int64_t result = access->Insert(db, build(base));
    access->Execute(db, "UNLOCK TABLES");
    return result;
}

}  // namespace stowbase
