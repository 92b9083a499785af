// The ids the configuration database holds, let through when logs are
// searched for session tokens: record ids have the same shape and may be
// logged.
#pragma once

#include <LogSecrets.h>
#include <MariaDbFixture.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace wardex_testing {

// Every id a column named like "...Guid" of the database holds.
inline void allowRecordIds(testing_support::ScratchDatabase& database, LogSecrets& secrets)
{
    stowaccess::ResultSet* columns = database.admin().Query(
        database.name(), "SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" +
                             database.name() + "' AND COLUMN_NAME LIKE '%guid%'");
    std::vector<std::pair<std::string, std::string>> named;
    while (columns != nullptr && columns->next()) {
        std::string table;
        std::string column;
        columns->getString("TABLE_NAME", table);
        columns->getString("COLUMN_NAME", column);
        named.emplace_back(table, column);
    }
    stowaccess::DataAccess::ReleaseResulitSet(columns);
    ASSERT_FALSE(named.empty()) << "no id columns";
    for (const auto& each : named) {
        stowaccess::ResultSet* ids = database.admin().Query(
            database.name(), "SELECT DISTINCT `" + each.second + "` AS id FROM `" + each.first + "`");
        while (ids != nullptr && ids->next()) {
            std::string id;
            ids->getString("id", id);
            secrets.allowId(id);
        }
        stowaccess::DataAccess::ReleaseResulitSet(ids);
    }
}

} // namespace wardex_testing
