// The texts a configuration import may run, and those it may not.
#include "StatementCheck.h"

#include <gtest/gtest.h>

using sharedata::StatementCheck;
using Kind = StatementCheck::Kind;

// Feeds statement texts to StatementCheck::classify and compares the kind it returns, one table
// row per text. Deletes pass only without a condition, and inserts only with literal values.
// Keywords match in either case but table names do not: "delete from device" passes while "delete
// from Device" is refused. One closing semicolon with a line end is accepted, whereas a second
// semicolon, a comment or a further statement is refused.
TEST(StatementCheck, OnlyDeletesAndLiteralInsertsOfKnownTables)
{
    struct Row {
        // A plain C string ends at its first NUL, so a text with an embedded NUL cannot be a row
        // and is tested after the loop.
        const char* text;
        Kind kind;
    };
    const std::vector<Row> rows = {
        {"delete from device", Kind::Delete},
        {"DELETE FROM `archiveInfo`;\n", Kind::Delete},
        {"INSERT INTO `device` VALUES ('a','b',1,-2,3.5,1e3,NULL),('c','d\\'e',0x1F,x'AB',_binary 'z',b'01',+4);\r\n",
         Kind::Insert},
        {"INSERT INTO `userinfo` (`Guid`,`UserName`) VALUES ('g','it''s');", Kind::Insert},
        {"insert into channel value ('g', '\xe6\x91\x84\xe5\x83\x8f\xe6\x9c\xba')", Kind::Insert},
        {"delete from device where 1=1", Kind::Refused},
        {"delete from mysql.user", Kind::Refused},
        {"delete from Device", Kind::Refused},
        {"delete from device; drop table userinfo", Kind::Refused},
        {"delete from device;;", Kind::Refused},
        {"DROP TABLE device", Kind::Refused},
        {"UPDATE userinfo SET Password = ''", Kind::Refused},
        {"INSERT INTO `device` SELECT * FROM userinfo", Kind::Refused},
        {"INSERT INTO `device` VALUES ('a') ON DUPLICATE KEY UPDATE Guid='b'", Kind::Refused},
        {"INSERT INTO `device` VALUES ((SELECT Password FROM userinfo LIMIT 1))", Kind::Refused},
        {"INSERT INTO `device` VALUES (1) -- ; DROP TABLE device", Kind::Refused},
        {"INSERT INTO `device` VALUES (1) # comment", Kind::Refused},
        {"INSERT INTO `device` VALUES (1) /*!50000 , (2) */", Kind::Refused},
        {"/*!40000 ALTER TABLE `device` DISABLE KEYS */;", Kind::Refused},
        {"-- INSERT INTO `device` VALUES (1)", Kind::Refused},
        {"INSERT INTO `device` VALUES ('unterminated)", Kind::Refused},
        {"INSERT INTO `device` VALUES ('a\\')", Kind::Refused},
        {"INSERT INTO `device` VALUES (\"double\")", Kind::Refused},
        {"INSERT INTO `device` VALUES (--1)", Kind::Refused},
        {"INSERT INTO `device` VALUES (1+1)", Kind::Refused},
        {"INSERT INTO `device` VALUES (12abc)", Kind::Refused},
        {"INSERT INTO `device` VALUES (x'zz')", Kind::Refused},
        {"INSERT INTO `device` VALUES ()", Kind::Refused},
        {"INSERT INTO `device` VALUES (1),", Kind::Refused},
        {"INSERT INTO `dev``ice` VALUES (1)", Kind::Refused},
        {"INSERT INTO `device` VALUES (CHAR(65))", Kind::Refused},
        {"INSERT INTO `device` VALUES (1); INSERT INTO `device` VALUES (2)", Kind::Refused},
        {"", Kind::Refused},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.kind, StatementCheck::classify(row.text)) << row.text;
    // The explicit length keeps the bytes behind the NUL: 18 for the delete, 1 for the NUL and 21
    // for the rest make 40. Without it the string would stop at "delete from device", which is an
    // accepted text.
    std::string withNul("delete from device\0; drop table userinfo", 40);
    EXPECT_EQ(Kind::Refused, StatementCheck::classify(withNul));
    std::string table;
    // The optional second argument receives the table name without its backticks.
    StatementCheck::classify("INSERT INTO `storage` VALUES (1)", &table);
    EXPECT_EQ("storage", table);
}
