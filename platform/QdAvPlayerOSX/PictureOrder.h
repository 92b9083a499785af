// Presentation times of pictures that arrive in decode order. A decoder
// shows the pictures of one coded sequence (from an IDR on) in the order of
// their picture order counts, holding at most kWindow of them back; this
// plays that out to give each picture its place in presentation order, and
// that place the decode time of the picture decoded at the same place. With
// B-frames the presentation time of a picture is thus later than its decode
// time by the reordering depth, and ascends in presentation order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace avplayer {

class PictureOrder {
public:
    // The most pictures any H.264 or H.265 decoder holds back for reordering.
    static constexpr size_t kWindow = 16;

    // Adds the next picture in decode order and gives its index (0 for the
    // first). newSequence when its order counts start anew (an IDR).
    int64_t add(int orderCount, bool newSequence, int64_t decodeTime);
    // Places every picture still waiting (the stream ended).
    void finish();
    // The presentation time base of picture index: the decode time of the
    // picture decoded at its place. -1 while its place is not known.
    int64_t presentationBase(int64_t index) const;
    // Pictures placed so far.
    int64_t placed() const { return m_nextPlace; }
    // Forgets what is kept for pictures below index.
    void release(int64_t index);

private:
    struct Waiting {
        int orderCount;
        int64_t index;
    };

    void placeLowest();
    void placeAll();

    int64_t m_base = 0;                  // index of the first entries below
    std::deque<int64_t> m_decodeTimes;   // by index
    std::deque<int64_t> m_presentation;  // by index; -1 until placed
    std::vector<Waiting> m_waiting;      // of the current sequence
    int64_t m_nextPlace = 0;
};

} // namespace avplayer
