/*
 * Feeds literal XML texts and encoded packets to the decoding side and checks both the values read
 * and the way failure is told. Decode turns a text into a document or null, a Document owns the
 * result, and the name, sequence and value readers then work on it through raw pointers. Element
 * pointers taken from a document are usable only while its owner keeps it. Where the text has to
 * survive a full trip, an encoder and codectest::Receive come first.
 */
#include "CodecTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvelprotocol;
using codectest::Document;

namespace {

TEST(Document, EnvelopeDecodersCheckRootRequestAndSequence)
{
    // Name and sequence are judged separately, so one row can fail one reader and pass the other.
    // "no request" has a response in place of the request: the request name is empty with error
    // -1, yet the sequence still reads as 1. A wrong root fails both.
    struct Case {
        const char* what;
        const char* xml;
        const char* name;
        unsigned seq;
        bool seqValid;
    } cases[] = {
        {"request", "<servercommandservice><request><name>Heartbeat</name><seq>7</seq></request></servercommandservice>",
         "Heartbeat", 7, true},
        {"largest seq", "<servercommandservice><request><name>A</name><seq>4294967295</seq></request></servercommandservice>",
         "A", 4294967295u, true},
        {"seq 0", "<servercommandservice><request><name>A</name><seq>0</seq></request></servercommandservice>", "A", 0, true},
        {"seq over 32 bits", "<servercommandservice><request><name>A</name><seq>4294967296</seq></request></servercommandservice>",
         "A", 0, false},
        {"seq negative", "<servercommandservice><request><name>A</name><seq>-1</seq></request></servercommandservice>", "A", 0,
         false},
        {"seq text", "<servercommandservice><request><name>A</name><seq>abc</seq></request></servercommandservice>", "A", 0,
         false},
        {"no seq", "<servercommandservice><request><name>A</name></request></servercommandservice>", "A", 0, false},
        {"wrong root", "<other><request><name>A</name><seq>1</seq></request></other>", "", 0, false},
        {"no request", "<servercommandservice><response><name>A</name><seq>1</seq></response></servercommandservice>", "", 1,
         true},
        {"empty name", "<servercommandservice><request><name/><seq>1</seq></request></servercommandservice>", "", 1, true},
    };
    for (const auto& c : cases) {
        Document document(Decode(c.xml));
        ASSERT_TRUE(document) << c.what;
        int nameError = 0;
        EXPECT_EQ(GetRequestNameDecode(document.get(), &nameError), c.name) << c.what;
        // An element that is present but empty counts as an error like a missing one, so the
        // expected code follows from the expected name alone.
        EXPECT_EQ(nameError, c.name[0] != '\0' ? 0 : -1) << c.what;
        int seqError = 0;
        EXPECT_EQ(GetSeqnumberDecode(document.get(), &seqError), c.seq) << c.what;
        EXPECT_EQ(seqError, c.seqValid ? 0 : -1) << c.what;
    }
}

TEST(Document, DecodeRefusesBrokenAndDeepTextsBeforeParsing)
{
    // None of these 100,000 tags is closed, so the text is both broken and far too deep; a parser
    // that recursed per level could exhaust the stack here.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // These two texts are well formed and differ by one level, which pins the depth limit: 32
    // nested elements are taken and 33 are refused.
    std::string nested32;
    std::string nested33;
    for (int i = 0; i < 32; ++i)
        nested32 = "<e>" + nested32 + "</e>";
    nested33 = "<e>" + nested32 + "</e>";
    // In the last but one text the '>' sits inside quotes, so it does not end the tag and the
    // element stays open.
    const char* const refused[] = {"", "not xml", "<a>", "<a></b>", "</a>", "<a><b></a>", "<a attr='>'", "<!-- x"};
    for (const char* text : refused)
        EXPECT_FALSE(Document(Decode(text))) << text;
    EXPECT_FALSE(Document(Decode(deep.c_str())));
    EXPECT_FALSE(Document(Decode(nested33.c_str())));
    EXPECT_TRUE(Document(Decode(nested32.c_str())));
    EXPECT_FALSE(Document(Decode(nullptr)));
}

TEST(Document, OnlyTheXmlIsParsedAndItsLengthIsAsReceived)
{
    // The '>' in the attribute value must not be taken for the end of the root tag, and the
    // declaration and comment ahead of the root count towards the length.
    const std::string xml = "<?xml version=\"1.0\" ?><!-- c --><servercommandservice a=\"x>y\"><response><name>SearchRecord</name>"
                            "<seq>3</seq><result>0</result></response></servercommandservice>";
    // Bytes behind the root that start with '<' (a record count of 60) or
    // carry a NUL.
    const std::string tails[] = {std::string("<\0\0\0<junk", 9), "<servercommandservice/>", std::string(1, '\0'), ""};
    for (const auto& tail : tails) {
        std::string body = xml + tail;
        Document document(Decode(body.c_str()));
        ASSERT_TRUE(document);
        // The length is where the binary tail starts in a body, so it has to be the received byte
        // count; the size of the document written out again could differ.
        EXPECT_EQ(GetXmlLength(document.get()), static_cast<int>(xml.size()));
        EXPECT_EQ(GetResponseNameDecode(document.get()), "SearchRecord");
    }
}

TEST(Document, WhiteSpaceEscapesAndBadUtf8KeepTheirMeaning)
{
    __tagQdChannelParam channel{};
    // Leading, doubled and trailing blanks, the tab and the CR LF would be lost if the parser
    // condensed white space or normalised line ends, so the comparison below demands the exact
    // text.
    qd::writeText(channel.name, "  two  spaces\tand\r\nlines & <tags> \"q\" 'a' ");
    std::vector<char> buffer(8192);
    int length = GetAddDeviceReqEncode("addr", 2, nullptr, 0, &channel, 1, buffer.data(), 8192);
    auto packet = codectest::Receive(buffer, length);
    ASSERT_TRUE(packet.document);
    auto* video = GetRequestElement(packet.document.get())->FirstChildElement("Channels")->FirstChildElement("Video");
    __tagQdChannelParam decoded = GetChannelParamDecode(video->FirstChildElement("Channel"));
    EXPECT_EQ(qd::readText(decoded.name), qd::readText(channel.name));

    // A byte that is not UTF-8 reads back as the character of its number.
    qd::writeText(channel.name, "caf\xE9!");
    length = GetAddDeviceReqEncode("addr", 2, nullptr, 0, &channel, 1, buffer.data(), 8192);
    packet = codectest::Receive(buffer, length);
    ASSERT_TRUE(packet.document);
    // The assignment to packet released the first document, and the old video pointer went with
    // it, so the element has to be looked up again.
    video = GetRequestElement(packet.document.get())->FirstChildElement("Channels")->FirstChildElement("Video");
    decoded = GetChannelParamDecode(video->FirstChildElement("Channel"));
    EXPECT_EQ(qd::readText(decoded.name), "caf\xC3\xA9!");
}

TEST(Document, ValueReadersCheckTheElementAndStayInTheirBuffer)
{
    Document document(Decode("<servercommandservice><request Counter=\"3\" Bad=\"x\"><DeviceCounter>12</DeviceCounter>"
                             "<Text>0123456789</Text><Bad>1.5</Bad></request></servercommandservice>"));
    ASSERT_TRUE(document);
    TiXmlElement* request = GetRequestElement(document.get());
    // The value -7 occurs nowhere in the document, so finding it again after the three failing
    // calls proves that a failed read leaves the output alone.
    int value = -7;
    EXPECT_EQ(GetIntValue(request, "request", "DeviceCounter", &value), 0);
    EXPECT_EQ(value, 12);
    value = -7;
    // The second argument must match the name of the element passed in; the child exists, but its
    // parent is "request" and not "response".
    EXPECT_EQ(GetIntValue(request, "response", "DeviceCounter", &value), -1);
    EXPECT_EQ(GetIntValue(request, "request", "Bad", &value), -1);
    EXPECT_EQ(GetIntValue(request, "request", "Missing", &value), -1);
    EXPECT_EQ(value, -7);
    EXPECT_EQ(GetIntValueAtt(request, "request", "Counter", &value), 0);
    EXPECT_EQ(value, 3);
    value = -1;
    EXPECT_EQ(GetIntValueAtt(request, "request", "Bad", &value), -1);
    EXPECT_EQ(GetIntValueAtt(request, "request", "Missing", &value), -1);
    EXPECT_EQ(value, -1);

    // With a size of 5 the reader stores four characters and the terminator in small[0] to
    // small[4]. The cut text still returns 0, and the '#' at index 5 shows that the size given was
    // respected, not that of the array.
    char small[8];
    std::memset(small, '#', sizeof(small));
    EXPECT_EQ(GetStringValue(request, "request", "Text", small, 5), 0);
    EXPECT_STREQ(small, "0123");
    EXPECT_EQ(small[5], '#');
    EXPECT_EQ(GetStringValue(request, "request", "Missing", small, 5), -1);
    EXPECT_EQ(GetInt(request->FirstChildElement("DeviceCounter")), 12);
    // GetInt has no error code: "1.5" and a null element both give 0, which a caller cannot tell
    // from a real zero.
    EXPECT_EQ(GetInt(request->FirstChildElement("Bad")), 0);
    EXPECT_EQ(GetInt(nullptr), 0);
    EXPECT_EQ(GetString(request->FirstChildElement("Text")), "0123456789");
}

} // namespace
