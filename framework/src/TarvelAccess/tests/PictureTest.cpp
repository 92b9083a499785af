// Picture downloads: index and count rules, buffer bounds, wake-ups.
#include "EngineFixture.h"

#include <chrono>
#include <cstring>
#include <thread>

using namespace netaccess_tarvel;
using namespace tarvel_test;

namespace {

// Lays out a picture body: a 44-byte header with count at offset 0, index at 4 and the element id
// at 8, then pictureLength fill bytes. The ints are copied in host byte order. The length must not
// be negative, since the cast to size_t would turn it into a huge one.
std::string PictureBody(int count, int index, int pictureLength, char fill)
{
    std::string body(44, '\0');
    std::memcpy(&body[0], &count, 4);
    std::memcpy(&body[4], &index, 4);
    std::memcpy(&body[8], "ELEMENT-ID", 10);
    return body + std::string(static_cast<size_t>(pictureLength), fill);
}

// The content type tells the two downloads apart: image/jpg for record pictures, image/map for map
// pictures.
std::string Picture(const char* type, int count, int index, int pictureLength, char fill)
{
    return Packet(type, PictureBody(count, index, pictureLength, fill));
}

} // namespace

TEST_F(EngineTest, RecordPicturesByIndex)
{
    TarvelImplment* engine = LoggedIn();
    m_server.SetScript([](ScriptedServer& server, const Request& request) {
        if (request.name != "DownloadPicture")
            return;
        std::string bytes = XmlAnswer("DownloadPicture", 1, "<result>0</result>");
        bytes += Picture("image/jpg", 3, 0, 1500, 'a');  // cut to the buffer
        bytes += Picture("image/jpg", 3, -1, 10, 'x');   // no element
        bytes += Picture("image/jpg", 3, 3, 10, 'x');    // no element
        // 43 bytes is one short of the 44-byte header, so not even the index can be trusted to
        // fill element 1.
        bytes += Packet("image/jpg", PictureBody(3, 1, 0, 'x').substr(0, 43)); // too short
        bytes += Picture("image/jpg", 3, 1, 0, 'b');     // header only: nothing written
        // Index 2 is the last of the three requested. Taken at its word, a count of 9 would put
        // the last picture at index 8, which never comes.
        bytes += Picture("image/jpg", 9, 2, 20, 'c');    // count beyond the request's: the request's
        server.Send(bytes, request.connection);
    });
    std::vector<uint8_t> buffers[3];
    __tagQdRecordElementParam elements[3]{};
    for (int i = 0; i < 3; ++i) {
        buffers[i].assign(1000, 0);
        elements[i].PictureInfo.PictureData = buffers[i].data();
        elements[i].PictureInfo.PictureSize = 1000;
    }
    elements[1].PictureInfo.PictureSize = 0; // a buffer of no size takes no byte
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(engine->DownloadPicture2(elements, 3), 0);
    // The time limit checks that the picture with index 2 ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(buffers[0][999], 'a');
    // The 1500 bytes sent were cut to 1000, and the size now tells the bytes written.
    EXPECT_EQ(elements[0].PictureInfo.PictureSize, 1000);
    EXPECT_EQ(buffers[1][0], 0);
    EXPECT_EQ(buffers[2][19], 'c');
    // Exactly 20 bytes were copied, so the byte after them is still the initial zero.
    EXPECT_EQ(buffers[2][20], 0);
    // Six picture packets arrive, yet event 15 is expected once for the whole download.
    EXPECT_EQ(m_events.Count(15), 1);
}

TEST_F(EngineTest, PictureWaitEndsOnFailureOrLastPictureOnly)
{
    TarvelImplment* engine = LoggedIn();
    struct Case {
        const char* what;
        std::string bytes;
        int result;
    };
    // With two maps, index 1 is the last picture. In the second case it arrives with no answer at
    // all, and the call must fail promptly. In the third, success needs both the answer and the
    // last picture, whose length of 44 - 44 leaves a bare header.
    const Case cases[] = {
        {"failure answer", XmlAnswer("DownloadEMapPicture", 1, "<result>1</result>"), -1},
        {"last picture before the answer", Picture("image/map", 2, 1, 5, 'm'), -1},
        {"answer then last picture",
         XmlAnswer("DownloadEMapPicture", 1, "<result>0</result>") + Picture("image/map", 2, 0, 1500, 'n')
             + Picture("image/map", 2, 1, 44 - 44, 'o'),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.bytes;
        // The bytes are captured by value, so the script doesn't depend on the loop's locals while
        // the server holds it.
        m_server.SetScript([bytes](ScriptedServer& server, const Request& request) {
            if (request.name == "DownloadEMapPicture")
                server.Send(bytes, request.connection);
        });
        std::vector<uint8_t> buffer(1000, 0);
        __tagQdEMapInfo maps[2]{};
        maps[0].imageData = buffer.data();
        maps[0].imageSize = 1000;
        // Both maps can share one buffer because the second picture carries no bytes to overwrite
        // the first.
        maps[1].imageData = buffer.data();
        maps[1].imageSize = 1000;
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(engine->DownloadEMapPicture(maps, 2), c.result);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        // Sizes are checked only on success; after a failure the test expects nothing of them.
        if (c.result == 0) {
            EXPECT_EQ(maps[0].imageSize, 1000); // written bytes, cut to the buffer
            EXPECT_EQ(maps[1].imageSize, 0);
        }
    }
    // A count of zero is refused even though the last script would still answer with success.
    __tagQdEMapInfo none{};
    EXPECT_EQ(engine->DownloadEMapPicture(&none, 0), -1);
}
