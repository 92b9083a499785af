/*
 * Takes a named server lock, reads the largest Id, lets the caller build its statement from that
 * number, sends it and gives the lock back. insertNumbered runs the retry loop and insertLocked
 * does the work that needs the lock. The lock holds back only inserters that also come through
 * here.
 */
#include "IdRule.h"

#include "SqlText.h"

#include <Logsmith/Logsmith.h>
#include <Stowaccess/ResultSet.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <thread>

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
    // A long name is replaced by its hash: 10 characters of prefix and 16 hex digits make 26, well
    // under the limit.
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
        // A larger value, say 3000000000, becomes 2147483647, so insertLocked then refuses any
        // further row.
        base = largest > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(largest);
    }
    stowaccess::DataAccess::ReleaseResulitSet(rs);
    return base;
}

int64_t IdRule::insertNumbered(stowaccess::DataAccess* access, const std::string& db, const std::string& table,
                               int rows, const std::function<std::string(int base)>& build)
{
    const std::string name = SqlText::literal(lockName(db, table));
    // With a timeout of 0 get_lock answers at once, so the connection is not blocked while another
    // session holds the lock; the loop does the waiting.
    const std::string take = "select 1 from dual where get_lock(" + name + ", 0) = 1";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLockWaitSeconds);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        {
            // The connection stays ours from taking the lock to giving it
            // back; the lock keeps every other inserter out between reading
            // and inserting.
            stowaccess::ExclusiveSection section(*access);
            int taken = access->Execute(db, take);
            if (taken < 0)
                return -1;
            if (taken == 1) {
                int64_t result = insertLocked(access, db, table, rows, build);
                // A named lock belongs to its session, so it has to be released on the same
                // connection, before the section ends.
                access->Execute(db, "do release_lock(" + name + ")");
                return result;
            }
        }
        // Another connection numbers rows of this table: wait without holding
        // the shared connection, so that its other users go on meanwhile.
        if (std::chrono::steady_clock::now() >= deadline) {
            Jw_Write_Log(300, "IdRule", "the numbering lock of %s stayed taken; nothing inserted", table.c_str());
            return -1;
        }
        std::this_thread::sleep_for(pause);
        // The pauses run 1, 2, 4, 8, 16, 32 and then 50 milliseconds.
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

int64_t IdRule::insertLocked(stowaccess::DataAccess* access, const std::string& db, const std::string& table, int rows,
                             const std::function<std::string(int base)>& build)
{
    int base = readBase(access, db, table);
    // Subtracting avoids overflow: with base 2147483645 two rows fit and three are refused.
    if (rows > INT_MAX - base) {
        Jw_Write_Log(300, "IdRule", "the Ids of %s are used up (largest %d); nothing inserted", table.c_str(), base);
        return -1;
    }
    return access->Insert(db, build(base));
}

}  // namespace stowbase
