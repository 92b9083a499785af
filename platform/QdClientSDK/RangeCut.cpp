#include "RangeCut.h"

#include <NalUnits.h>

namespace qdsdk {

namespace {

videobitstream::Codec codecOf(const __tagQdDataParam& block)
{
    // Plug-ins that leave the codec unspecified send H.264.
    videobitstream::Codec codec = videobitstream::codecFromNumber(block.header.videoCodec);
    return codec == videobitstream::Codec::None ? videobitstream::Codec::H264 : codec;
}

bool isVideo(const __tagQdDataParam& block)
{
    return qd::mediaKindOf(block.header) == 0 && block.data != nullptr && block.length > 0;
}

bool isKey(const __tagQdDataParam& block)
{
    return isVideo(block) &&
           videobitstream::isKeyFrame(block.data, static_cast<size_t>(block.length), codecOf(block));
}

bool hasPicture(const __tagQdDataParam& block)
{
    return isVideo(block) &&
           videobitstream::hasPicture(block.data, static_cast<size_t>(block.length), codecOf(block));
}

// Sound, stream headers and blocks of parameter sets alone. A frame the
// cut cannot read (another codec) is a frame.
bool waitsForFrame(const __tagQdDataParam& block)
{
    if (qd::mediaKindOf(block.header) != 0)
        return true;
    if (!isVideo(block) || hasPicture(block))
        return false;
    return !videobitstream::parameterSets(block.data, static_cast<size_t>(block.length), codecOf(block)).empty();
}

} // namespace

void RangeCut::take(const __tagQdDataParam& block, const Deliver& deliver)
{
    if (m_passed)
        return;
    const uint32_t at = block.header.timeStamp;
    if (at > m_stop || m_inTail) {
        if (m_inRange && hasPicture(block))
            takeTail(block, deliver);
        else if (qd::mediaKindOf(block.header) == 0 && (!m_inRange || !waitsForFrame(block)))
            m_passed = true;
        return;
    }
    // Sound, headers and parameter sets stamped in the range wait with the
    // frames before it: only a frame decides whether those belong.
    const bool beforeRange = at < m_start || (!m_inRange && waitsForFrame(block));
    if (beforeRange) {
        // A second file that overlaps the first is not played twice.
        if (!m_inRange)
            hold(block);
        return;
    }
    if (!m_inRange) {
        m_inRange = true;
        if (isKey(block))
            dropBeforeKey();
        flush(deliver);
    }
    __tagQdDataParam copy = block;
    deliver(copy);
}

void RangeCut::takeTail(const __tagQdDataParam& block, const Deliver& deliver)
{
    // Frames come in decode order, stamped by their count, so the pictures
    // stamped up to the stop are as many as the range shows. The B-pictures
    // decoded right after them are shown before the last reference picture
    // among them, so within those; a reference picture past the stop is
    // shown after all of them, and so is every picture after it.
    m_inTail = true;
    if (!videobitstream::isBPicture(block.data, static_cast<size_t>(block.length), codecOf(block)) ||
        ++m_tailPictures > kTailLimit) {
        m_passed = true;
        return;
    }
    __tagQdDataParam copy = block;
    deliver(copy);
}

void RangeCut::hold(const __tagQdDataParam& block)
{
    const bool key = isKey(block);
    if (key)
        dropBeforeKey();
    else if (!m_keyHeld && hasPicture(block))
        return; // cannot be decoded without the key frame before it
    m_keyHeld = m_keyHeld || key;
    Held held{block, {}};
    if (block.data != nullptr && block.length > 0)
        held.bytes.assign(block.data, block.data + block.length);
    held.param.data = held.bytes.empty() ? nullptr : held.bytes.data();
    m_held.push_back(std::move(held));
}

void RangeCut::dropBeforeKey()
{
    size_t lastPicture = m_held.size();
    for (size_t i = 0; i < m_held.size(); ++i) {
        if (hasPicture(m_held[i].param))
            lastPicture = i;
    }
    if (lastPicture == m_held.size())
        return;
    std::vector<Held> kept;
    for (size_t i = 0; i < m_held.size(); ++i) {
        if (i > lastPicture || qd::mediaKindOf(m_held[i].param.header) == 2)
            kept.push_back(std::move(m_held[i]));
    }
    m_held = std::move(kept);
}

void RangeCut::flush(const Deliver& deliver)
{
    for (Held& held : m_held) {
        held.param.data = held.bytes.empty() ? nullptr : held.bytes.data();
        deliver(held.param);
    }
    m_held.clear();
}

} // namespace qdsdk
