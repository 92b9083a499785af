// A recorded file played whole: at pace, for exactly its listed length,
// then closed by the device.
#include "CatalogueWorld.h"

using namespace netaccess_zul;

namespace {

class PacedFile : public devicesim_test::CatalogueWorld {};

}  // namespace

TEST_F(PacedFile, AFilePlaysItsListedLengthAtPaceThenCloses)
{
    auto start = std::chrono::steady_clock::now();
    auto stream = Play(FileOfLength(60));
    ASSERT_TRUE(streamSink.WaitEvent(kEventPlaybackEnded, 70000));
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_NEAR(static_cast<double>(took.count()), 60000.0, 1500.0);
    std::vector<uint32_t> stamps = PictureStamps();
    ASSERT_EQ(stamps.size(), 1500u);
    for (size_t i = 0; i < stamps.size(); ++i)
        ASSERT_EQ(stamps[i], i * 40) << "picture " << i;
    EXPECT_EQ(SoundFrames(), 1500u);
    stream->CloseRealPlay();
}
