// The sound encoders against libavcodec's G.711 decoders: a tone encoded
// in either law decodes back to the tone within the law's step size.
#include "MediaCheck.h"

#include <ToneSource.h>

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>

TEST(ToneSource, BothLawsDecodeBackToTheTone)
{
    struct Case {
        devicesim::AudioLaw law;
        AVCodecID decoder;
    };
    const Case cases[] = {{devicesim::AudioLaw::Alaw, AV_CODEC_ID_PCM_ALAW},
                          {devicesim::AudioLaw::Ulaw, AV_CODEC_ID_PCM_MULAW}};
    for (const Case& c : cases) {
        devicesim::ToneSource tone(1000, 8000, c.law);
        std::vector<char> bytes = tone.Next(4000);
        std::vector<char> more = tone.Next(4000);
        bytes.insert(bytes.end(), more.begin(), more.end());
        devicesim_test::Decoder decoder(c.decoder);
        ASSERT_TRUE(decoder.Ready());
        std::vector<int16_t> samples = decoder.Samples(bytes);
        ASSERT_EQ(samples.size(), 8000u);
        int worst = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            double wanted = 12000.0 * std::sin(6.283185307179586 * 1000.0 * static_cast<double>(i) / 8000.0);
            int error = std::abs(samples[i] - static_cast<int>(std::lround(wanted)));
            worst = std::max(worst, error);
        }
        // Both laws step by 512 near 12000: half a step, plus rounding.
        EXPECT_LE(worst, 300) << "the phase runs on across calls and the codes are the law's";
        EXPECT_NEAR(devicesim_test::Pitch(samples, 8000), 1000.0, 2.0);
    }
}
