// Builds H.264 parameter sets bit by bit for the parser tests.
#pragma once

#include <cstdint>
#include <vector>

namespace display_test {

// Collects bits most significant first into a byte vector. Every write ends in bit(), and u, ue
// and se return the writer so that calls chain. Both finish calls append the stop bit to the
// writer itself, so call one of them, once, after the last field.
class BitWriter {
public:
    BitWriter& u(int bits, uint64_t value)
    {
        for (int i = bits - 1; i >= 0; --i)
            bit((value >> i) & 1u);
        return *this;
    }
    BitWriter& ue(uint64_t value)
    {
        // Exp-Golomb: as many zeros as code has bits below its top one, then code itself. Value 4
        // gives code 5, length 2 and the bits 00101.
        uint64_t code = value + 1;
        int length = 0;
        while ((code >> length) > 1)
            ++length;
        u(length, 0);
        return u(length + 1, code);
    }
    BitWriter& se(int64_t value)
    {
        // Positive values take the odd codes, zero and negatives the even ones: 1 becomes 1, -1
        // becomes 2, -8 becomes 16.
        return ue(value > 0 ? static_cast<uint64_t>(2 * value - 1) : static_cast<uint64_t>(-2 * value));
    }
    // rbsp_trailing_bits and the bytes (without emulation prevention).
    std::vector<uint8_t> finish()
    {
        bit(1);
        while (m_count % 8 != 0)
            bit(0);
        return m_bytes;
    }
    // The same with emulation-prevention bytes inserted.
    std::vector<uint8_t> finishEscaped()
    {
        std::vector<uint8_t> raw = finish();
        std::vector<uint8_t> out;
        int zeros = 0;
        for (uint8_t byte : raw) {
            // 0 0 1 goes out as 0 0 3 1. The count restarts at the inserted byte, so 0 0 0 0 1
            // becomes 0 0 3 0 0 3 1.
            if (zeros >= 2 && byte <= 3) {
                out.push_back(3);
                zeros = 0;
            }
            out.push_back(byte);
            zeros = byte == 0 ? zeros + 1 : 0;
        }
        return out;
    }

private:
    void bit(uint64_t value)
    {
        // A fresh zero byte at each boundary means only one bits need setting.
        if (m_count % 8 == 0)
            m_bytes.push_back(0);
        if (value)
            m_bytes.back() |= static_cast<uint8_t>(0x80u >> (m_count % 8));
        ++m_count;
    }

    std::vector<uint8_t> m_bytes;
    int m_count = 0;
};

struct SpsShape {
    int profile = 66;
    int widthMbs = 120;
    // Units of 16 rows, or 32 when frameMbsOnly is false: 68 gives 1088 rows, with no cropping
    // written.
    int heightUnits = 68;
    bool frameMbsOnly = true;
    bool scalingLists = false;   // High profile only
    bool timing = false;
    uint32_t unitsInTick = 1001;
    uint32_t timeScale = 60000;
};

// A sequence parameter set payload (after the NAL header byte).
inline BitWriter spsBits(const SpsShape& shape)
{
    BitWriter w;
    w.u(8, shape.profile).u(4, 0).u(4, 0).u(8, 40).ue(0);
    if (shape.profile == 100) {
        w.ue(1).ue(0).ue(0).u(1, 0);
        w.u(1, shape.scalingLists ? 1 : 0);
        if (shape.scalingLists) {
            for (int i = 0; i < 8; ++i) {
                // Lists without the flag carry no deltas. Deltas add up from 8.
                bool present = i == 0 || i == 6 || i == 7;
                w.u(1, present ? 1 : 0);
                if (i == 0) {
                    for (int j = 0; j < 16; ++j)
                        w.se(j == 0 ? 8 : 1);     // 16, 17, ... 31
                } else if (i == 6) {
                    w.se(-8);                     // 0 at the first entry: the default matrix
                } else if (i == 7) {
                    for (int j = 0; j < 64; ++j)
                        w.se(j == 0 ? 2 : 0);     // 10 throughout
                }
            }
        }
    }
    w.ue(0).ue(0).ue(4).ue(4).u(1, 0);
    w.ue(shape.widthMbs - 1).ue(shape.heightUnits - 1);
    w.u(1, shape.frameMbsOnly ? 1 : 0);
    if (!shape.frameMbsOnly)
        w.u(1, 0);
    w.u(1, 1).u(1, 0);
    w.u(1, shape.timing ? 1 : 0);
    if (shape.timing) {
        w.u(1, 0).u(1, 0).u(1, 0).u(1, 0);   // aspect, overscan, signal, chroma location
        // Two ticks make a frame: 60000 / (2 * 1001) is about 29.97 per second.
        w.u(1, 1).u(32, shape.unitsInTick).u(32, shape.timeScale).u(1, 1);
        w.u(1, 0).u(1, 0).u(1, 0).u(1, 0);   // HRD sets, pic_struct, restriction
    }
    return w;
}

} // namespace display_test
