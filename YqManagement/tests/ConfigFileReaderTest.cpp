// The configuration file as the export writes it: what of it runs, in which
// order, and the first problem of a file that cannot be read, by its line.
#include <ConfigFileReader.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Problem = ConfigFileReader::Problem;

// The lines of a dump as mariadb-dump writes them, with the rows of one
// table split over two statements, another table between them coming back
// to the first, and a table defined without rows.
const std::vector<std::string> kDump = {
    "/*M!999999\\- enable the sandbox mode */ ",
    "-- MariaDB dump 10.19  Distrib 10.11.19-MariaDB, for debian-linux-gnu (x86_64)",
    "/*!40101 SET NAMES utf8mb4 */;",
    "-- INSERT INTO `userinfo` VALUES ('commented out');",
    "DROP TABLE IF EXISTS `alarminfo`;",
    "/*!40101 SET character_set_client = utf8mb4 */;",
    "CREATE TABLE `alarminfo` (",
    "  `SN` int(10) unsigned NOT NULL AUTO_INCREMENT,",
    "  PRIMARY KEY (`SN`)",
    ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;",
    "LOCK TABLES `serverinfo` WRITE;",
    "/*!40000 ALTER TABLE `serverinfo` DISABLE KEYS */;",
    "INSERT INTO `serverinfo` VALUES",
    "(1,'s-1','Main; (x)','127.0.0.1',6858,0,'',0,64),",
    "(2,'s-2','Ma\\'in\\\\x','127.0.0.1',6858,0,'',0,64);",
    "INSERT INTO `serverinfo` VALUES (3,'s-3','','',1,0,'',0,64);",
    "UNLOCK TABLES;",
    "INSERT INTO `device` VALUES ('d-1');",
    "INSERT INTO `serverinfo` VALUES (4,'s-4','','',1,0,'',0,64);",
    "SET @x = 1;",
    "",
    "-- Dump completed on 2026-12-17  1:13:44",
    "",
};

std::string join(const std::vector<std::string>& lines, const char* end = "\n")
{
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

// A table is cleared where its CREATE TABLE or its first INSERT stands, whichever comes first, so
// alarminfo is emptied although it has no rows. When serverinfo comes back after device it gets no
// second DELETE, which would wipe out rows 1 to 3 just inserted.
TEST(ConfigFileReader, RunsOnlyTheRowsEachTableClearedOnceBeforeItsFirst)
{
    const std::vector<std::string> statements = {
        "DELETE FROM `alarminfo`",
        "DELETE FROM `serverinfo`",
        "INSERT INTO `serverinfo` VALUES\n(1,'s-1','Main; (x)','127.0.0.1',6858,0,'',0,64),\n"
        "(2,'s-2','Ma\\'in\\\\x','127.0.0.1',6858,0,'',0,64);",
        "INSERT INTO `serverinfo` VALUES (3,'s-3','','',1,0,'',0,64);",
        "DELETE FROM `device`",
        "INSERT INTO `device` VALUES ('d-1');",
        "INSERT INTO `serverinfo` VALUES (4,'s-4','','',1,0,'',0,64);",
    };
    const std::vector<int> lines = {7, 13, 13, 16, 18, 18, 19};
    // The expected statements hold a bare line feed between their rows in both rounds, so the
    // reader must drop the carriage return of a CRLF file, and the line numbers must not change
    // with the ending.
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CRLF" : "LF");
        ConfigFileReader reader;
        ASSERT_TRUE(reader.read(join(kDump, end))) << static_cast<int>(reader.problem()) << " line "
                                                   << reader.problemLine();
        EXPECT_EQ(std::vector<std::string>(reader.statements().begin(), reader.statements().end()), statements);
        EXPECT_EQ(reader.lines(), lines);
    }
}

TEST(ConfigFileReader, AFileThatIsNoCompleteExportIsRefusedAtItsFirstProblem)
{
    auto with = [](size_t at, const std::string& line) {
        std::vector<std::string> lines = kDump;
        lines.insert(lines.begin() + static_cast<long>(at), line);
        return join(lines);
    };
    auto replaced = [](size_t at, const std::string& line) {
        std::vector<std::string> lines = kDump;
        lines[at] = line;
        return join(lines);
    };
    const std::string whole = join(kDump);
    // A line of 0 stands for a problem of the file as a whole, such as an empty file or a missing
    // completion line, which no single line can be blamed for.
    struct Case {
        const char* what;
        std::string text;
        Problem problem;
        int line;
    };
    const Case cases[] = {
        {"empty", "", Problem::Empty, 0},
        {"blank lines only", "\n \r\n\t\n", Problem::Empty, 0},
        {"no completion line", whole.substr(0, whole.find("-- Dump completed")), Problem::NoCompletionLine, 0},
        {"cut inside the rows", whole.substr(0, whole.find("(2,'s-2'")), Problem::Unfinished, 13},
        {"cut inside a table's definition", join({"CREATE TABLE `device` (", "  `Guid` int"}), Problem::Unfinished,
         1},
        {"rows cut by another line", replaced(14, "UNLOCK TABLES;"), Problem::Unfinished, 13},
        {"an unknown table's rows", with(17, "INSERT INTO `mysql_user` VALUES (1);"), Problem::UnknownTable, 18},
        {"an unknown table's definition", with(6, "CREATE TABLE `passwords` ("), Problem::UnknownTable, 7},
        {"a table name that is no name", with(17, "INSERT INTO `a b` VALUES (1);"), Problem::UnknownLine, 18},
        {"a table name not back-quoted", with(17, "INSERT INTO device VALUES (1);"), Problem::UnknownLine, 18},
        {"DROP DATABASE", with(3, "DROP DATABASE surveillancesystem;"), Problem::UnknownLine, 4},
        {"a second statement after a drop", with(3, "DROP TABLE IF EXISTS `device`; DROP DATABASE x;"),
         Problem::UnknownLine, 4},
        {"INSERT in a plain comment", with(3, "/* INSERT INTO `userinfo` VALUES ('x'); */"), Problem::UnknownLine, 4},
        {"insert written in lower case", with(17, "insert into `device` values ('d');"), Problem::UnknownLine, 18},
        {"not UTF-8", with(3, "-- caf\xe9"), Problem::NotUtf8, 4},
        {"a surrogate in UTF-8", with(3, "-- \xed\xa0\x80"), Problem::NotUtf8, 4},
        {"an over-long line", with(3, "-- " + std::string(ConfigFileReader::kMaxLine, 'x')), Problem::LineTooLong,
         4},
        {"text after the completion line", whole + "INSERT INTO `device` VALUES ('late');\n",
         Problem::TextAfterCompletion, 24},
    };
    // Lines the import reads past but the mariadb tool would run, were the
    // file given to it: nothing beyond the dump's own settings and the
    // configuration's tables may stand there.
    const Case executable[] = {
        {"a statement in a versioned comment", with(3, "/*!50000 DROP TABLE `userinfo` */;"), Problem::UnknownLine,
         4},
        {"a password set in a versioned comment", with(3, "/*!40101 SET PASSWORD = PASSWORD('x') */;"),
         Problem::UnknownLine, 4},
        {"a global setting in a versioned comment", with(3, "/*!40101 SET GLOBAL general_log = 1 */;"),
         Problem::UnknownLine, 4},
        {"a second statement in a versioned comment", with(3, "/*!40101 SET NAMES utf8mb4 */; GRANT ALL ON *.* TO x;"),
         Problem::UnknownLine, 4},
        {"keys of a table outside the configuration", with(3, "/*!40000 ALTER TABLE `mysql_user` DISABLE KEYS */;"),
         Problem::UnknownLine, 4},
        {"a global setting", with(3, "SET @@GLOBAL.read_only = 1;"), Problem::UnknownLine, 4},
        {"a role", with(3, "SET ROLE ALL;"), Problem::UnknownLine, 4},
        {"a comment the tool does not take for one", with(3, "--x';DROP TABLE userinfo;"), Problem::UnknownLine, 4},
        {"a tool command in a comment", with(3, "-- \\! touch /tmp/x"), Problem::UnknownLine, 4},
        {"a lock of another table", with(10, "LOCK TABLES `serverinfo` WRITE, mysql.user WRITE;"),
         Problem::UnknownLine, 11},
        {"a statement inside a table's definition",
         replaced(8, "  `SN` int); DROP TABLE `userinfo`; CREATE TABLE `x` (a int"), Problem::UnknownLine, 9},
        {"a comment inside a table's definition", replaced(8, "  PRIMARY KEY (`SN`) /* x */"), Problem::UnknownLine,
         9},
        {"a query after a table's definition", replaced(9, ") ENGINE=InnoDB SELECT * FROM mysql.user;"),
         Problem::UnknownLine, 10},
        {"a table defined on one line", with(6, "CREATE TABLE `device` (a int) SELECT 1;"), Problem::UnknownLine, 7},
    };
    for (const Case& c : executable) {
        SCOPED_TRACE(c.what);
        ConfigFileReader reader;
        EXPECT_FALSE(reader.read(c.text));
        EXPECT_EQ(reader.problem(), c.problem);
        EXPECT_EQ(reader.problemLine(), c.line);
    }
    // Each case gets a reader of its own, so a problem, line or statement kept from one file
    // cannot pass for the result of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigFileReader reader;
        EXPECT_FALSE(reader.read(c.text));
        EXPECT_EQ(reader.problem(), c.problem);
        EXPECT_EQ(reader.problemLine(), c.line);
        EXPECT_TRUE(reader.statements().empty());
    }
    ConfigFileReader reader;
    // The result is not checked again, as the same text is among the cases above; what counts here
    // is the table's name, which comes without its back quotes so that a message can show it.
    reader.read(with(17, "INSERT INTO `mysql_user` VALUES (1);"));
    EXPECT_EQ(reader.problemTable(), "mysql_user");
}

TEST(ConfigFileReader, ALineAtTheLimitIsRead)
{
    std::vector<std::string> lines = kDump;
    const std::string row = "INSERT INTO `device` VALUES ('";
    // The start of the row is 30 bytes and the closing part 3, so with kMaxLine - 34 filler bytes
    // the line has kMaxLine - 1 bytes, or exactly kMaxLine with its line feed. A change to the
    // text of row keeps this length, but a change to the closing part must be matched in the 4.
    lines[17] = row + std::string(ConfigFileReader::kMaxLine - row.size() - 4, 'x') + "');";
    ConfigFileReader reader;
    EXPECT_TRUE(reader.read(join(lines)));
}

} // namespace
