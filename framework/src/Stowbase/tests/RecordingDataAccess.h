// Test double of the connection: records every statement and answers with
// fixed values; its queries fail (null), as against a broken server.
#pragma once

#include <Stowaccess/DataAccess.h>

#include <string>
#include <vector>

class RecordingDataAccess : public stowaccess::DataAccess {
public:
    RecordingDataAccess() : stowaccess::DataAccess("127.0.0.1", 1, "nobody", "") {}

    int64_t Insert(std::string, std::string statement) override { return record(statement, insertAnswer); }
    int Update(std::string, std::string statement) override { return static_cast<int>(record(statement, updateAnswer)); }
    int Update(std::string, std::deque<std::string>& statements) override
    {
        for (const std::string& s : statements)
            record(s, 0);
        return static_cast<int>(statements.size());
    }
    int Execute(std::string, std::string statement) override { return static_cast<int>(record(statement, executeAnswer)); }
    stowaccess::ResultSet* Query(std::string, std::string statement) override
    {
        record(statement, 0);
        return nullptr;
    }
    void BeginExclusive() override {}
    void EndExclusive() override {}

    // Statements that change or read rows (taking and giving back the
    // numbering lock are not counted).
    std::vector<std::string> rowStatements() const
    {
        std::vector<std::string> out;
        for (const std::string& s : statements) {
            if (s.find("get_lock(") == std::string::npos && s.find("release_lock(") == std::string::npos)
                out.push_back(s);
        }
        return out;
    }

    std::vector<std::string> statements;
    int64_t insertAnswer = 1;
    int64_t updateAnswer = 1;
    int64_t executeAnswer = 1;

private:
    int64_t record(const std::string& statement, int64_t answer)
    {
        statements.push_back(statement);
        return answer;
    }
};
