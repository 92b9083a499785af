#include "IdRule.h"

#include "SqlText.h"

#include <Logsmith/Logsmith.h>
#include <Stowaccess/ResultSet.h>

#include <climits>
#include <cstdio>

namespace stowbase {

namespace {

// The server refuses lock names longer than this.
const size_t kLockNameLimit = 64;

}  // namespace

std::string IdRule::lockName(const std::string& db, const std::string& table)
{
    std::string name = "wardex.id." + db + "." + table;
    if (name.size() <= kLockNameLimit)
        return name;
    char digest[24] = {};
    std::snprintf(digest, sizeof(digest), "%016zx", std::hash<std::string>()(name));
    return "wardex.id." + std::string(digest);
}

int IdRule::readBase(stowaccess::DataAccess* access, const std::string& db, const std::string& table)
{
    char text[1024] = {};
    std::snprintf(text, sizeof(text), "select max(%s) as %s from %s", "Id", "Id", table.c_str());
    int base = 0;
    stowaccess::ResultSet* rs = access->Query(db, text);
    if (rs != nullptr && rs->rowsCount() != 0 && rs->next()) {
        unsigned int largest = rs->getUInt("Id");
        base = largest > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(largest);
    }
    stowaccess::DataAccess::ReleaseResulitSet(rs);
    return base;
}

int64_t IdRule::insertNumbered(stowaccess::DataAccess* access, const std::string& db, const std::string& table,
                               int rows, const std::function<std::string(int base)>& build)
{
    // The connection stays ours from taking the lock to giving it back; the
    // lock keeps every other inserter out between reading and inserting.
    stowaccess::ExclusiveSection section(*access);
    const std::string name = SqlText::literal(lockName(db, table));
    std::string take = "select 1 from dual where get_lock(" + name + ", ";
    SqlText::appendNumber(take, kLockWaitSeconds);
    take += ") = 1";
    if (access->Execute(db, take) != 1) {
        Jw_Write_Log(300, "IdRule", "the numbering lock of %s stayed taken; nothing inserted", table.c_str());
        return -1;
    }
    int base = readBase(access, db, table);
    int64_t result = -1;
    if (rows > INT_MAX - base)
        Jw_Write_Log(300, "IdRule", "the Ids of %s are used up (largest %d); nothing inserted", table.c_str(), base);
    else
        result = access->Insert(db, build(base));
    access->Execute(db, "do release_lock(" + name + ")");
    return result;
}

}  // namespace stowbase
