/*
 * Checks how HTTP-framed packets are measured, read and written, without a network. The length
 * readers share one convention: a positive length once the part is complete, 0 while more bytes
 * are needed, and -1 when more bytes cannot help. ReadHttpHead gathers the same facts in one pass,
 * so it is repeatedly compared with the single readers. The encoder tests feed their output back
 * to those readers and check that -1 is returned when the buffer or the packet limit does not
 * allow the result.
 */
#include <TarvelProtocol/TarvelProtocol.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvelprotocol;

namespace {

// Each line in headerLines must bring its own CR LF; the one added here is the empty line that
// ends the header.
std::string Packet(const std::string& headerLines, const std::string& body)
{
    return "POST /servercommandservice HTTP/1.1\r\n" + headerLines + "\r\n" + body;
}

int HeaderLength(const std::string& bytes)
{
    return GetHttpLength(bytes.data(), static_cast<int>(bytes.size()));
}

int PacketLength(const std::string& bytes)
{
    return GetHttpPacketLength(bytes.data(), static_cast<int>(bytes.size()));
}

TEST(Framing, MeasuresWholeSplitMergedAndBrokenPackets)
{
    // The other expected lengths are offsets from this header. "Host: x" is ten bytes shorter than
    // "Content-Length: 5", hence header - 10. The row with blanks has two more before the digit
    // and two after it, so its header is header + 4 and, with the five body bytes, its packet
    // header + 9.
    const std::string whole = Packet("Content-Length: 5\r\n", "hello");
    const int header = static_cast<int>(whole.size()) - 5;
    const std::string bigHeader = "POST / HTTP/1.1\r\nContent-Length: ";
    // A cut header gives 0 for both lengths, while a cut body already gives the header length. A
    // bad Content-Length leaves the header measurable and makes only the packet length -1. Without
    // an empty line, 65,535 bytes still wait for more and 65,536 are refused, though a header that
    // ends exactly there is accepted. In that last row the 3, 3 and 4 subtracted are "0" with its
    // line break, "X: " and the closing breaks.
    struct Case {
        const char* what;
        std::string bytes;
        int headerLength;
        int packetLength;
    } cases[] = {
        {"empty", "", 0, 0},
        {"header cut", whole.substr(0, 20), 0, 0},
        {"header cut in its empty line", whole.substr(0, static_cast<size_t>(header) - 1), 0, 0},
        {"body cut", whole.substr(0, whole.size() - 1), header, 0},
        {"whole", whole, header, static_cast<int>(whole.size())},
        {"two merged: the first", whole + whole, header, static_cast<int>(whole.size())},
        {"empty body", Packet("Content-Length: 0\r\n", ""), header, header},
        {"lower-case name, blanks", Packet("content-length:   5  \r\n", "hello"), header + 4, header + 9},
        {"no Content-Length", Packet("Host: x\r\n", "hello"), header - 10, -1},
        {"two Content-Lengths", Packet("Content-Length: 5\r\nContent-Length: 5\r\n", "hello"), header + 19, -1},
        {"negative", Packet("Content-Length: -5\r\n", "hello"), header + 1, -1},
        {"plus sign", Packet("Content-Length: +5\r\n", "hello"), header + 1, -1},
        {"not a number", Packet("Content-Length: five\r\n", "hello"), header + 3, -1},
        {"blank inside", Packet("Content-Length: 1 2\r\n", "hello"), header + 2, -1},
        {"beyond 64 bits", Packet("Content-Length: 99999999999999999999999\r\n", "x"), header + 22, -1},
        {"over 4 MiB", Packet("Content-Length: 4194304\r\n", "x"), header + 6, -1},
        {"no header end in 64 KiB", std::string(65536, 'a'), -1, -1},
        {"no header end yet", std::string(65535, 'a'), 0, 0},
        {"header of exactly 64 KiB",
         bigHeader + "0\r\nX: " + std::string(65536 - bigHeader.size() - 3 - 3 - 4, 'x') + "\r\n\r\n", 65536, 65536},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HeaderLength(c.bytes), c.headerLength) << c.what;
        EXPECT_EQ(PacketLength(c.bytes), c.packetLength) << c.what;
        // The one-pass reading agrees, and tells a well-formed body's length
        // before the body is there.
        HttpHead head = ReadHttpHead(c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(head.headerLength, c.headerLength) << c.what;
        EXPECT_EQ(head.packetLength, c.packetLength) << c.what;
        // A packet length of 0 is left out here because it covers two situations, a header still
        // cut and a body still cut; the check after the loop takes the second.
        if (c.packetLength > 0) {
            EXPECT_EQ(head.bodyLength, c.packetLength - c.headerLength) << c.what;
        }
        if (c.packetLength < 0) {
            EXPECT_EQ(head.bodyLength, -1) << c.what;
        }
    }
    // One byte of the body is missing, yet its length of 5 is already known, which lets a receiver
    // tell how much to wait for.
    EXPECT_EQ(ReadHttpHead(whole.data(), static_cast<int>(whole.size()) - 1).bodyLength, 5);
    // A null buffer or a negative length is treated like having no bytes yet, so it gives 0 and
    // not -1.
    EXPECT_EQ(GetHttpLength(nullptr, 10), 0);
    EXPECT_EQ(GetHttpPacketLength(whole.data(), -1), 0);
}

TEST(Framing, PacketOfExactly4MiBIsTakenAndOneByteMoreIsNot)
{
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: ";
    // The 7 stands for the digits of the body length and the 4 for the two line breaks that end
    // the header. With a head of 33 bytes the header is 44, so a 4 MiB packet leaves a body of
    // 4194260, which does have seven digits. The assertion on the packet size guards this sum.
    int headerLength = static_cast<int>(head.size()) + 7 + 4;
    int bodyLength = kMaxPacketLength - headerLength;
    std::string packet = head + std::to_string(bodyLength) + "\r\n\r\n" + std::string(static_cast<size_t>(bodyLength), 'b');
    ASSERT_EQ(static_cast<int>(packet.size()), kMaxPacketLength);
    EXPECT_EQ(PacketLength(packet), kMaxPacketLength);
    std::string over = head + std::to_string(bodyLength + 1) + "\r\n\r\n" + std::string(static_cast<size_t>(bodyLength + 1), 'b');
    EXPECT_EQ(PacketLength(over), -1);

    // No encoder writes what a receiver would refuse.
    std::vector<char> buffer(kMaxPacketLength + 4096);
    std::vector<char> frame(kMaxPacketLength, 'f');
    __tagQdStreamHeader streamHeader{};
    EXPECT_EQ(GetVideoDataEncode(streamHeader, frame.data(), kMaxPacketLength, buffer.data(), static_cast<int>(buffer.size())), -1);
    int fitting = GetVideoDataEncode(streamHeader, frame.data(), 1000, buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_EQ(GetHttpPacketLength(buffer.data(), fitting), fitting);
}

// A video packet's head with its frame appended is the packet the whole
// encoder writes, and a head whose packet would be refused is not written.
TEST(Framing, VideoHeadFollowedByItsFrameIsTheWholePacket)
{
    __tagQdStreamHeader streamHeader{};
    streamHeader.timeStamp = 0x01020304;
    streamHeader.width = 1920;
    std::vector<char> buffer(kMaxPacketLength + 4096);
    char head[2048];
    // Length 0 covers a packet without frame bytes, where data() of the empty vector may be null.
    // The largest length leaves 200 bytes of the limit for everything in front of the frame.
    for (int length : {0, 1, 1234, kMaxPacketLength - 200}) {
        SCOPED_TRACE(length);
        std::vector<char> frame(static_cast<size_t>(length));
        // Since 7 is odd, the bytes run through all 256 values before they repeat, so a frame that
        // was shifted or cut would not compare equal.
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<char>(i * 7);
        int whole = GetVideoDataEncode(streamHeader, frame.data(), length, buffer.data(), static_cast<int>(buffer.size()));
        int headLength = GetVideoDataHeadEncode(streamHeader, length, head, sizeof(head));
        ASSERT_GT(headLength, 0);
        ASSERT_EQ(whole, headLength + length);
        std::string joined(head, static_cast<size_t>(headLength));
        joined.append(frame.data(), frame.size());
        // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of binary data.
        EXPECT_TRUE(joined == std::string(buffer.data(), static_cast<size_t>(whole)));
    }
    // The head itself would fit its array, but it announces a frame that would take the packet
    // over the limit, so it is refused before any frame is copied. A negative frame length and a
    // 40-byte array are refused as well.
    EXPECT_EQ(GetVideoDataHeadEncode(streamHeader, kMaxPacketLength, head, sizeof(head)), -1);
    EXPECT_EQ(GetVideoDataHeadEncode(streamHeader, -1, head, sizeof(head)), -1);
    EXPECT_EQ(GetVideoDataHeadEncode(streamHeader, 10, head, 40), -1);
}

TEST(Framing, ReadsStartLinesAndHeadersOfOtherProducersToo)
{
    // A request gives status -1 and a response gives an empty URI. The status must have exactly
    // three digits, so "20" and "2000" both fail. A doubled blank after POST or a missing version
    // leaves the URI empty. Blanks around a content type are dropped, while the one after its
    // semicolon stays.
    struct Case {
        std::string packet;
        int status;
        std::string uri;
        std::string contentType;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: 0\r\n\r\n", 200, "",
         "text/xml; charset=utf-8"},
        {"HTTP/1.0 404 Not Found\r\ncontent-type:video/h264\r\nContent-Length: 0\r\n\r\n", 404, "", "video/h264"},
        {"HTTP/1.1 20 OK\r\nContent-Length: 0\r\n\r\n", -1, "", ""},
        {"HTTP/1.1 2000\r\nContent-Length: 0\r\n\r\n", -1, "", ""},
        {"POST /servercommandservice/manage HTTP/1.1\r\nHost: 10.0.0.1\r\nContent-Type:  text/xml;charset=utf-8 \r\n"
         "Content-Length: 0\r\n\r\n",
         -1, "/servercommandservice/manage", "text/xml;charset=utf-8"},
        {"GET /other HTTP/1.1\r\nContent-Length: 0\r\n\r\n", -1, "/other", ""},
        {"POST  HTTP/1.1\r\nContent-Length: 0\r\n\r\n", -1, "", ""},
        {"POST /x\r\nContent-Length: 0\r\n\r\n", -1, "", ""},
    };
    for (const auto& c : cases) {
        int length = static_cast<int>(c.packet.size());
        EXPECT_EQ(GetHttpStatus(c.packet.data(), length), c.status) << c.packet;
        EXPECT_EQ(GetUri(c.packet.data(), length), c.uri) << c.packet;
        EXPECT_EQ(GetContentType(c.packet.data(), length), c.contentType) << c.packet;
        HttpHead head = ReadHttpHead(c.packet.data(), length);
        EXPECT_EQ(head.status, c.status) << c.packet;
        EXPECT_EQ(head.contentType, c.contentType) << c.packet;
    }
}

// The one-pass reading takes the writer's own header by its fixed text and
// every other header the general way: at every cut of packets of that
// shape and of near misses, it gives what the single readings give.
TEST(Framing, OnePassReadingAgreesWithTheSingleReadingsAtEveryCut)
{
    const std::string start = "HTTP/1.1 200 OK\r\nContent-Type: ";
    std::vector<char> buffer(512);
    // Near misses differ from the fixed text in one place each: leading zeros, a blank after the
    // type, an empty type, a further header, a second length, a plus sign, a length over the limit
    // or another status line. The numbers still count by value, so 007 announces the seven bytes
    // that follow it.
    std::vector<std::string> packets;
    __tagQdStreamHeader streamHeader{};
    int written = GetVideoDataHeadEncode(streamHeader, 5, buffer.data(), static_cast<int>(buffer.size()));
    ASSERT_GT(written, 0);
    packets.push_back(std::string(buffer.data(), static_cast<size_t>(written)) + "12345");
    packets.push_back(start + "text/xml; charset=utf-8\r\nContent-Length: 3\r\n\r\n<a>");
    packets.push_back(start + "video/h264\r\nContent-Length: 007\r\n\r\n1234567");
    packets.push_back(start + "video/h264 \r\nContent-Length: 2\r\n\r\nab");
    packets.push_back(start + "\r\nContent-Length: 2\r\n\r\nab");
    packets.push_back(start + "video/h264\r\nContent-Length: 2\r\nX: y\r\n\r\nab");
    packets.push_back(start + "video/h264\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nab");
    packets.push_back(start + "video/h264\r\nContent-Length: +2\r\n\r\nab");
    packets.push_back(start + "video/h264\r\nContent-Length: 4194304\r\n\r\nab");
    packets.push_back(start + "video/h264\r\nContent-Length: 00000000002\r\n\r\nab");
    packets.push_back("HTTP/1.1 404 Not Found\r\nContent-Type: video/h264\r\nContent-Length: 2\r\n\r\nab");
    for (const std::string& packet : packets) {
        // The bytes beyond the cut are still in memory, so the length passed is all that tells a
        // reader where to stop. Cut 0 and the whole packet are both included.
        for (size_t cut = 0; cut <= packet.size(); ++cut) {
            SCOPED_TRACE(packet.substr(0, cut));
            const int length = static_cast<int>(cut);
            HttpHead head = ReadHttpHead(packet.data(), length);
            ASSERT_EQ(head.headerLength, GetHttpLength(packet.data(), length));
            ASSERT_EQ(head.packetLength, GetHttpPacketLength(packet.data(), length));
            // Until the header is complete there is no settled status or content type to compare.
            if (head.headerLength <= 0)
                continue;
            ASSERT_EQ(head.status, GetHttpStatus(packet.data(), length));
            ASSERT_EQ(head.contentType, GetContentType(packet.data(), length));
            if (head.packetLength >= 0) {
                // This compares with the full packet and not with the cut: once the header is in,
                // the announced body length is final even if no body byte has arrived. Packets
                // refused with -1 have no such length.
                ASSERT_EQ(head.headerLength + head.bodyLength, static_cast<int64_t>(packet.size()));
            }
        }
    }
}

TEST(Framing, LoginCredentialsTravelInTheAuthorizationHeader)
{
    // Static storage keeps the c_str() pointer in the table valid.
    static const std::string kLongUser(64, 'u');
    struct Case {
        const char* user;
        const char* password;
    } cases[] = {{"admin", "secret"}, {"a", "b:c"}, {"\xE7\x94\xA8\xE6\x88\xB7", "p\xC3\xA4ss word"}, {"", ""},
                 {kLongUser.c_str(), "x"}};
    for (const auto& c : cases) {
        __tagQdDeviceParam login{};
        qd::writeText(login.userName, c.user);
        qd::writeText(login.password, c.password);
        std::vector<char> buffer(4096);
        int length = GetLoginReqEncode(&login, "10.1.2.3", 1, buffer.data(), static_cast<int>(buffer.size()));
        ASSERT_GT(length, 0);
        int headerLength = GetHttpLength(buffer.data(), length);
        std::string value = GetAuthorization(buffer.data(), headerLength);
        std::string decoded = GetAuthorizationDecode(value.data(), static_cast<int>(value.size()));
        // The expected text is read back from the login fields, so it is what they hold after
        // writeText that counts. Name and password are joined by a colon and not split again, so
        // "a" with "b:c" gives "a:b:c" and two empty texts give ":".
        EXPECT_EQ(decoded, qd::readText(login.userName) + ":" + qd::readText(login.password));
    }

    // Two steps can refuse. GetAuthorization returns nothing for another scheme or for two such
    // headers, since neither of the two could be preferred. It passes a malformed value on
    // unchanged, and GetAuthorizationDecode then gives an empty text, for example for a '*' or for
    // five characters, which is no multiple of four.
    const struct {
        std::string header;
        std::string value;
        std::string decoded;
    } received[] = {
        {"Authorization: Basic YTpi\r\n", "YTpi", "a:b"},
        {"authorization: basic YTpi\r\n", "YTpi", "a:b"},
        {"Authorization: Digest YTpi\r\n", "", ""},
        {"Authorization: Basic YTpi\r\nAuthorization: Basic Yjpj\r\n", "", ""},
        {"Authorization: Basic YTp*\r\n", "YTp*", ""},
        {"Authorization: Basic YTpiA\r\n", "YTpiA", ""},
        {"Authorization: Basic YQBi\r\n", "YQBi", ""},
        {"Host: x\r\n", "", ""},
    };
    for (const auto& r : received) {
        std::string packet = "POST / HTTP/1.1\r\n" + r.header + "Content-Length: 0\r\n\r\n";
        std::string value = GetAuthorization(packet.data(), GetHttpLength(packet.data(), static_cast<int>(packet.size())));
        EXPECT_EQ(value, r.value) << r.header;
        EXPECT_EQ(GetAuthorizationDecode(value.data(), static_cast<int>(value.size())), r.decoded) << r.header;
    }
}

TEST(Framing, EncodersRefuseBuffersTooSmallAndNeverWritePastThem)
{
    // The first call finds the length needed; one byte less must then fail, and exactly that many
    // must succeed. The '#' just behind the exact size would be overwritten if the encoder added a
    // terminator there.
    std::vector<char> buffer(8192, '#');
    int length = GetHeartBeatRespEncode(42, buffer.data(), 8192);
    ASSERT_GT(length, 0);
    EXPECT_EQ(GetHeartBeatRespEncode(42, buffer.data(), length - 1), -1);
    std::vector<char> exact(static_cast<size_t>(length) + 16, '#');
    EXPECT_EQ(GetHeartBeatRespEncode(42, exact.data(), length), length);
    EXPECT_EQ(exact[static_cast<size_t>(length)], '#');
    EXPECT_EQ(GetHeartBeatRespEncode(42, nullptr, 8192), -1);

    // A 60,000-entry server list does not fit 8 KiB and is refused.
    std::vector<__tagQdServerInfo> servers(60000);
    for (auto& server : servers)
        qd::writeText(server.Guid, "0123456789");
    EXPECT_EQ(GetServerInfoRespEncode(0, 1, servers.data(), 60000, buffer.data(), 8192), -1);
    EXPECT_EQ(GetServerInfoRespEncode(0, 1, nullptr, 3, buffer.data(), 8192), -1);
    EXPECT_EQ(GetServerInfoRespEncode(0, 1, servers.data(), -1, buffer.data(), 8192), -1);
}

TEST(Framing, HeaderValuesCarryNoLineBreaks)
{
    std::vector<char> buffer(4096);
    // The first text holds a line break followed by what would be a header of its own. Copied as
    // it is, it would make GetAuthorization return "YTpi"; the empty result shows that no new line
    // was started, and the last check that the packet still measures correctly.
    int length = GetHeartBeatReqEncode("evil\r\nAuthorization: Basic YTpi", "T", 3, buffer.data(), 4096);
    ASSERT_GT(length, 0);
    int headerLength = GetHttpLength(buffer.data(), length);
    EXPECT_EQ(GetAuthorization(buffer.data(), headerLength), "");
    EXPECT_EQ(GetHttpPacketLength(buffer.data(), length), length);
}

} // namespace
