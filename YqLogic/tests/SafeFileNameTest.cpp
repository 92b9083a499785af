// Outside names made into one file-name component.
#include "SafeFileName.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* what;
    QString in;
    QString out;
};

} // namespace

TEST(SafeFileName, SeparatorsControlsAndDotNames)
{
    const QString nul = QString(QChar(0));
    const NameCase cases[] = {
        {"plain", "Cam 1", "Cam 1"},
        {"empty stays empty", "", ""},
        {"slash", "a/b", "a_b"},
        {"backslash", "a\\b", "a_b"},
        {"NUL", "a" + nul + "b", "a_b"},
        {"tab and newline", "a\tb\nc", "a_b_c"},
        {"DEL and a C1 control", QString("a") + QChar(0x7f) + QChar(0x85), "a__"},
        {"dot", ".", "_"},
        {"dot dot", "..", "_"},
        {"three dots are a name", "...", "..."},
        {"dots around a name", "../x", ".._x"},
        {"non-ASCII kept", QString::fromUtf8("Tür \xe6\x91\x84\xe5\x83\x8f"), QString::fromUtf8("Tür \xe6\x91\x84\xe5\x83\x8f")},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(c.out, SafeFileName::component(c.in)) << c.what;
}

TEST(SafeFileName, LongNamesAreCutAtACharacterBoundaryWithin255Bytes)
{
    EXPECT_EQ(255, SafeFileName::component(QString(300, 'a')).toUtf8().size());
    EXPECT_EQ(QString(255, 'a'), SafeFileName::component(QString(255, 'a')));

    // Three-byte characters: 85 fit exactly, the 86th would pass 255.
    const QString han = QString(100, QChar(0x6444));
    const QByteArray cut = SafeFileName::component(han).toUtf8();
    EXPECT_EQ(255, cut.size());
    EXPECT_EQ(cut, QString::fromUtf8(cut).toUtf8()) << "no half character at the end";

    // One ASCII byte first: 84 three-byte characters follow, 253 bytes.
    const QByteArray shifted = SafeFileName::component("x" + han).toUtf8();
    EXPECT_EQ(253, shifted.size());

    // Four-byte characters (surrogate pairs in Qt) are never split.
    QString emoji;
    for (int i = 0; i < 70; ++i)
        emoji += QString::fromUcs4(U"\U0001F600");
    const QString cutEmoji = SafeFileName::component(emoji);
    EXPECT_EQ(252, cutEmoji.toUtf8().size());
    EXPECT_FALSE(cutEmoji.back().isHighSurrogate());

    // A lone surrogate half counts as the replacement character.
    EXPECT_EQ(QString(QChar::ReplacementCharacter), SafeFileName::component(QString(QChar(0xd800))));
}
