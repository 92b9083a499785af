// Names of downloaded files come from device text: one safe component.
#include <ZulTools.h>

#include <gtest/gtest.h>

TEST(DownloadFileName, DeviceTextBecomesOneSafeComponent)
{
    // Separators and control bytes become underscores, leading dots go, an empty result becomes
    // "record", and UTF-8 bytes stay. "../../etc/passwd" loses its first two dots, then each slash
    // turns into an underscore.
    struct Case {
        std::string text;
        std::string name;
    } cases[] = {
        {"ch01_20231115.h264", "ch01_20231115.h264"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"/abs/path", "_abs_path"},
        {"dir\\file", "dir_file"},
        {"..", "record"},
        {"", "record"},
        {".hidden", "hidden"},
        {std::string("a\nb\x01" "c\x7f", 6), "a_b_c_"},
        {"Kamera \xc3\xbc" "ber", "Kamera \xc3\xbc" "ber"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(netaccess_zul::SafeFileComponent(c.text), c.name) << c.text;
}
