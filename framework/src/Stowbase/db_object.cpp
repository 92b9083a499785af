/*
 * Holds the constructors of the connection settings and helpers that turn numbers and new GUIDs
 * into text.
 */
#include "db_object.h"

#include "SqlText.h"

#include <uuid/uuid.h>

#include <cstdio>
#include <utility>

namespace stowbase {

// The text members start empty by themselves; the numbers and flags need values here, or they
// would be indeterminate.
DB_CONNECTION_PROPERTY::DB_CONNECTION_PROPERTY()
    : port(3306), initArg1(5), initArg2(10), initFlag1(true), initFlag2(true)
{
}

DB_CONNECTION_PROPERTY::DB_CONNECTION_PROPERTY(std::string host_, int port_, std::string user_, std::string password_,
                                               std::string dbName_, unsigned int initArg1_, unsigned int initArg2_,
                                               bool initFlag1_, bool initFlag2_)
    : host(std::move(host_)),
      port(port_),
      user(std::move(user_)),
      password(std::move(password_)),
      dbName(std::move(dbName_)),
      initArg1(initArg1_),
      initArg2(initArg2_),
      initFlag1(initFlag1_),
      initFlag2(initFlag2_)
{
}

std::string Itostr(int value)
{
    std::string out;
    SqlText::appendNumber(out, value);
    return out;
}

std::string Uitostr(unsigned int value)
{
    std::string out;
    SqlText::appendNumber(out, value);
    return out;
}

std::string getGuid()
{
    uuid_t id;
    // Room for the 36 characters of the GUID text and the terminating null that uuid_unparse also
    // writes.
    char text[37] = {};
    uuid_generate(id);
    uuid_unparse(id, text);
    std::printf("%s\n", text);
    return text;
}

}  // namespace stowbase
