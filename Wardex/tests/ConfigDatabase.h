// The scratch configuration database opened in the test's own process
// through the shared records, as the server host's seeding does: to put
// records in before the client starts and to read back what it wrote.
#pragma once

#include <MariaDbFixture.h>
#include <Stowbase.h>

namespace wardex_testing {

class ConfigDatabase {
public:
    explicit ConfigDatabase(const testing_support::ScratchDatabase& database)
    {
        const auto& s = database.settings();
        stowbase::DB_CONNECTION_PROPERTY property(s.host, static_cast<int>(s.port), s.user, s.password,
                                                  database.name(), 5, 30, true, true);
        m_held = stowbase::Stowbase::AcquireShared(property) == 1;
    }
    ~ConfigDatabase()
    {
        if (m_held)
            stowbase::Stowbase::ReleaseShared();
    }
    ConfigDatabase(const ConfigDatabase&) = delete;
    ConfigDatabase& operator=(const ConfigDatabase&) = delete;

    bool ready() const { return m_held; }

private:
    bool m_held = false;
};

} // namespace wardex_testing
