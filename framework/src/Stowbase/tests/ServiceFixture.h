// A service object on a scratch database of the private test server.
#pragma once

#include "Stowbase.h"
#include "mariadb/MariaDbFixture.h"

#include <gtest/gtest.h>

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes gtest skip the test body but still run TearDown, so
        // Cleanup follows a failed setup too.
        ASSERT_TRUE(m_db.ready()) << "no test database (is the mariadb fixture running?)";
        stowbase::Stowbase::Cleanup();
        const auto& s = m_db.settings();
        stowbase::DB_CONNECTION_PROPERTY property(s.host, static_cast<int>(s.port), s.user, s.password, m_db.name(), 5,
                                                  30, true, true);
        ASSERT_EQ(1, stowbase::Stowbase::Initialize(property));
        m_service = stowbase::Stowbase::GetStowbaseObject();
        ASSERT_NE(nullptr, m_service);
    }
    void TearDown() override { stowbase::Stowbase::Cleanup(); }

    std::string scalar(const std::string& sql, const std::string& column = "v") { return m_db.scalar(sql, column); }

    // Destroyed with the fixture object, hence after TearDown has cleaned up the service that uses
    // this database.
    testing_support::ScratchDatabase m_db;
    // Borrowed from GetStowbaseObject; the fixture never deletes it.
    stowbase::Stowbase* m_service = nullptr;
};
