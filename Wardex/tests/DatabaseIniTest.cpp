/*
 * Checks how DatabaseIni reads a settings file and how it picks that file's path. The reading
 * tests put their text into a temporary folder through the fixture and give the path to a fresh
 * DatabaseIni, so nothing carries over from one read to the next. The last test reads no file and
 * works on the process environment alone.
 */
#include "DatabaseIni.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>

namespace {

class DatabaseIniTest : public ::testing::Test {
protected:
    // Truncates, so a later call in the same test replaces the earlier text under the same path.
    // The stream closes on return, which flushes the text before the caller reads it.
    QString write(const std::string& text)
    {
        QString path = m_dir.path() + "/database.ini";
        std::ofstream out(path.toStdString(), std::ios::trunc);
        out << text;
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(DatabaseIniTest, ReadsTheDatabaseSectionAsWritten)
{
    DatabaseIni ini;
    // The decoy section comes first with the same keys, so a reader that ignored sections could
    // pick up port 1. The password itself holds "=", ";" and quotes: only the first "=" may split
    // the line, and CR must not end up in a value.
    QString path = write("[other]\npassword=not-this\nport=1\n"
                         "[database]\r\nhost=127.0.0.2\r\nport=4000\r\nuser=someone\r\n"
                         "password=a=b;c \"d\"\r\nname=scratch\r\n");
    ASSERT_EQ(ini.read(path), DatabaseIni::Result::Ok);
    EXPECT_EQ(ini.host(), "127.0.0.2");
    EXPECT_EQ(ini.port(), 4000);
    EXPECT_EQ(ini.user(), "someone");
    EXPECT_EQ(ini.password(), "a=b;c \"d\"");
    EXPECT_EQ(ini.name(), "scratch");
}

TEST_F(DatabaseIniTest, LeftOutKeysKeepTheBuiltInValues)
{
    DatabaseIni ini;
    ASSERT_EQ(ini.read(write("[database]\npassword=pw\n")), DatabaseIni::Result::Ok);
    EXPECT_EQ(ini.host(), "127.0.0.1");
    EXPECT_EQ(ini.port(), 34144);
    EXPECT_EQ(ini.user(), "tarvel");
    EXPECT_EQ(ini.name(), "surveillancesystem");
}

TEST_F(DatabaseIniTest, BadFilesAreRefusedAndKeepNothing)
{
    const struct {
        const char* text;
        DatabaseIni::Result result;
    } cases[] = {
        {"", DatabaseIni::Result::NoPassword},
        {"[database]\nhost=127.0.0.9\nport=4000\n", DatabaseIni::Result::NoPassword},
        {"[database]\npassword=\n", DatabaseIni::Result::NoPassword},
        {"password=pw\n", DatabaseIni::Result::NoPassword},
        {"[database]\npassword=pw\nport=abc\n", DatabaseIni::Result::BadPort},
        {"[database]\npassword=pw\nport=0\n", DatabaseIni::Result::BadPort},
        {"[database]\npassword=pw\nport=65536\n", DatabaseIni::Result::BadPort},
        {"[database]\npassword=pw\nport=-5\n", DatabaseIni::Result::BadPort},
        {"[database]\npassword=pw\nport=\n", DatabaseIni::Result::BadPort},
        {"[database]\nhost=127.0.0.9\npassword=pw\nport=12x\n", DatabaseIni::Result::BadPort},
    };
    // Values may be taken over only once the whole file has passed: the last row has a good host
    // and password before port "12x", yet host() must still give 127.0.0.1. Port 65536 is one past
    // the 16-bit range.
    for (const auto& c : cases) {
        DatabaseIni ini;
        EXPECT_EQ(ini.read(write(c.text)), c.result) << c.text;
        EXPECT_EQ(ini.host(), "127.0.0.1") << c.text;
        EXPECT_EQ(ini.port(), 34144) << c.text;
        EXPECT_TRUE(ini.password().isEmpty()) << c.text;
    }
    DatabaseIni missing;
    EXPECT_EQ(missing.read(m_dir.path() + "/none.ini"), DatabaseIni::Result::Unreadable);
}

TEST_F(DatabaseIniTest, TheEnvironmentNamesAnotherFile)
{
    // Cleared first, because a value inherited from the shell would win over the folder.
    unsetenv("WARDEX_DB_INI");
    EXPECT_EQ(DatabaseIni::pathFor("/opt/wardex"), "/opt/wardex/database.ini");
    setenv("WARDEX_DB_INI", "/etc/wardex/db.ini", 1);
    EXPECT_EQ(DatabaseIni::pathFor("/opt/wardex"), "/etc/wardex/db.ini");
    unsetenv("WARDEX_DB_INI");
}

} // namespace
