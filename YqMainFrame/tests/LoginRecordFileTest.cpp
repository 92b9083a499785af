// login.db against Qt's own data stream, and files cut or damaged on disk.
#include "LoginRecordFile.h"

#include <QDataStream>
#include <QIODevice>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Gives the bytes Qt itself writes, so that expected files do not depend on the code under test.
QByteArray streamed(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    write(out);
    return bytes;
}

// QDataStream is big-endian by default: 3 becomes 00 00 00 03. Used for the counts and text
// lengths of damaged files.
QByteArray bigEndian(quint32 value)
{
    return streamed([value](QDataStream& out) { out << value; });
}

} // namespace

TEST(LoginRecordFile, WritesWhatQtsDataStreamWrites)
{
    // Deliberately out of order, because serialize has to sort the names itself.
    const QStringList users = {QStringLiteral("zed"), QStringLiteral("J\u00fcrgen"), QStringLiteral("Ann"),
                               QStringLiteral("\u7528\u6237"), QString::fromUtf8("\xF0\x9F\x98\x80"), QStringLiteral("\uFF21"), QStringLiteral("bob")};
    // Empty, not null: QDataStream writes an empty string with the length 0 but a null one with
    // 0xFFFFFFFF, so QString() would give other bytes.
    const QString empty(QLatin1String(""));
    const QByteArray expected = streamed([&](QDataStream& out) {
        // Ascending by UTF-16 code units: the surrogate pair sorts below
        // U+FF21, though its code point is higher.
        out << qint32(7);
        // Capitals come before small letters, so "J" (0x4A) precedes "b" (0x62). The surrogate
        // pair starts with 0xD83D, which is below 0xFF21.
        for (const char* name : {"Ann", "J\u00fcrgen", "bob", "zed", "\u7528\u6237", "\xF0\x9F\x98\x80", "\uFF21"})
            out << QString::fromUtf8(name) << empty;
        out << QStringLiteral("bob") << empty;
    });
    EXPECT_EQ(expected.toHex(), LoginRecordFile::serialize(users, QStringLiteral("bob")).toHex());
}

TEST(LoginRecordFile, ReadsAnEarlierFileWithPasswords)
{
    const QByteArray bytes = streamed([](QDataStream& out) {
        // Three pairs, but "ann" occurs twice, so two entries remain; the last user and his
        // password follow the pairs.
        out << qint32(3) << QStringLiteral("ann") << QStringLiteral("a1") << QStringLiteral("bob") << QString()
            << QStringLiteral("ann") << QStringLiteral("a2") << QStringLiteral("ann") << QStringLiteral("a2");
    });
    LoginRecordFile file;
    ASSERT_TRUE(file.parse(bytes));
    ASSERT_EQ(2, file.passwords().size());
    EXPECT_EQ("a2", file.passwords().value("ann")) << "a later pair replaces an earlier one";
    EXPECT_TRUE(file.passwords().value("bob").isNull()) << "0xFFFFFFFF is the null string";
    EXPECT_EQ("ann", file.lastUser());
    EXPECT_EQ("a2", file.lastPassword());

    LoginRecordFile own;
    ASSERT_TRUE(own.parse(LoginRecordFile::serialize({"ann"}, "ann")));
    // The default "missing" would show up if the name had no entry: a file written now lists the
    // user with an empty password.
    EXPECT_EQ("", own.passwords().value("ann", "missing"));
    EXPECT_EQ("", own.lastPassword());
}

TEST(LoginRecordFile, DamageKeepsWhatCameBefore)
{
    // A complete name and password without the count, to be put after any count a case needs.
    const QByteArray goodPair = streamed([](QDataStream& out) { out << QStringLiteral("ann") << QStringLiteral("a1"); });
    const QByteArray count1 = bigEndian(1);
    struct Case {
        const char* name;
        QByteArray bytes;
        int entries;
        const char* lastUser;
    };
    // Each case breaks off at a different place. 0xFFFFFFFE is even and just below the null mark
    // 0xFFFFFFFF, so only a comparison with the bytes left can refuse it. In the last case a
    // length of 4 is followed by nothing, and the last user read before it is kept.
    const Case cases[] = {
        {"empty file", QByteArray(), 0, ""},
        {"count cut short", QByteArray("\x00\x00", 2), 0, ""},
        {"count 2^31-1, one pair present", bigEndian(0x7FFFFFFF) + goodPair, 1, ""},
        {"odd length in the second pair", bigEndian(2) + goodPair + bigEndian(3) + QByteArray("abc"), 1, ""},
        {"length past the end", bigEndian(2) + goodPair + bigEndian(8) + QByteArray("\x00x", 2), 1, ""},
        {"huge even length", bigEndian(2) + goodPair + bigEndian(0xFFFFFFFE), 1, ""},
        {"last password cut", count1 + goodPair + streamed([](QDataStream& out) { out << QStringLiteral("ann"); }) +
                                  bigEndian(4),
         1, "ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginRecordFile file;
        // False reports the damage, not an empty result: the entries read up to that point stay
        // available.
        EXPECT_FALSE(file.parse(c.bytes));
        EXPECT_EQ(c.entries, file.passwords().size());
        if (c.entries > 0) {
            EXPECT_EQ("a1", file.passwords().value("ann"));
        }
        EXPECT_EQ(QString(c.lastUser), file.lastUser());
        EXPECT_TRUE(file.lastPassword().isEmpty());
    }
}

TEST(LoginRecordFile, FolderUnderTheDocuments)
{
    EXPECT_TRUE(LoginRecordFile::defaultFolder().endsWith("/Quendra Files/WardexLite"));
    // Holds for the whole path, including the place where the fixed part is joined to the
    // documents folder.
    EXPECT_FALSE(LoginRecordFile::defaultFolder().contains("//"));
    EXPECT_EQ("/d/login.db", LoginRecordFile::filePath("/d"));
}
