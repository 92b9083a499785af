/*
 * Implements a byte queue on one heap array: the bytes from start_ up to end_ are unread, reads
 * move start_ forward and writes append at end_. Numbers of every width go through ReadNumber and
 * WriteNumber, which handle the byte order. Each write gets its space from ReserveWriteBuffer,
 * where MakeRoom calls Reshape if the tail is too short. Reshape and Clear raise version_, which
 * makes read positions taken earlier unusable.
 */
#include "ByteBuffer.h"

#include <string.h>

#include <algorithm>

namespace talk_base {

namespace {

const size_t kDefaultCapacity = 4096;

bool hostIsBigEndian()
{
    // The lower address holds 0x01 on a big-endian machine and 0x02 on a little-endian one.
    const uint16_t probe = 0x0102;
    return *reinterpret_cast<const uint8_t*>(&probe) == 0x01;
}

}  // namespace

ByteBuffer::ByteBuffer() { Construct(nullptr, kDefaultCapacity, ORDER_NETWORK); }

ByteBuffer::ByteBuffer(ByteOrder order) { Construct(nullptr, kDefaultCapacity, order); }

ByteBuffer::ByteBuffer(const char* data, size_t length) { Construct(data, length, ORDER_NETWORK); }

ByteBuffer::ByteBuffer(const char* data, size_t length, ByteOrder order) { Construct(data, length, order); }

ByteBuffer::ByteBuffer(const char* text) { Construct(text, text != nullptr ? strlen(text) : 0, ORDER_NETWORK); }

ByteBuffer::~ByteBuffer() = default;

// The length sets the capacity even when data is null; the buffer then starts empty, which is how
// the default constructors get their 4096 bytes. With length 0 one byte is still allocated, but
// size_ stays 0.
void ByteBuffer::Construct(const char* data, size_t length, ByteOrder order)
{
    size_ = length;
    bytes_ = std::make_unique<char[]>(size_ > 0 ? size_ : 1);
    start_ = 0;
    end_ = 0;
    version_ = 0;
    order_ = order;
    if (data != nullptr && length > 0) {
        memcpy(bytes_.get(), data, length);
        end_ = length;
    }
}

// Numbers are read and written most significant byte first in network
// order; host order follows the machine.
bool ByteBuffer::ReadNumber(uint64_t* value, size_t count)
{
    if (value == nullptr || Length() < count)
        return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(Data());
    bool bigEndian = (order_ == ORDER_NETWORK) || hostIsBigEndian();
    uint64_t v = 0;
    for (size_t i = 0; i < count; ++i) {
        uint8_t b = bigEndian ? p[i] : p[count - 1 - i];
        // The bytes 01 02 in network order give 0x01, then 0x0102. In little-endian host order the
        // index runs from the last byte down, so the most significant byte still comes first.
        v = (v << 8) | b;
    }
    *value = v;
    start_ += count;
    return true;
}

void ByteBuffer::WriteNumber(uint64_t value, size_t count)
{
    char* p = ReserveWriteBuffer(count);
    bool bigEndian = (order_ == ORDER_NETWORK) || hostIsBigEndian();
    for (size_t i = 0; i < count; ++i) {
        // Takes the most significant byte first: 0x030405 with count 3 is shifted by 16, 8 and 0,
        // giving 03, 04, 05.
        uint8_t b = static_cast<uint8_t>(value >> (8 * (count - 1 - i)));
        p[bigEndian ? i : count - 1 - i] = static_cast<char>(b);
    }
}

bool ByteBuffer::ReadUInt8(uint8_t* value)
{
    uint64_t v;
    // ReadNumber only sees the address of v, so a null value has to be caught here, before any
    // bytes are consumed.
    if (value == nullptr || !ReadNumber(&v, 1))
        return false;
    *value = static_cast<uint8_t>(v);
    return true;
}

bool ByteBuffer::ReadUInt16(uint16_t* value)
{
    uint64_t v;
    if (value == nullptr || !ReadNumber(&v, 2))
        return false;
    *value = static_cast<uint16_t>(v);
    return true;
}

bool ByteBuffer::ReadUInt24(uint32_t* value)
{
    uint64_t v;
    if (value == nullptr || !ReadNumber(&v, 3))
        return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

bool ByteBuffer::ReadUInt32(uint32_t* value)
{
    uint64_t v;
    if (value == nullptr || !ReadNumber(&v, 4))
        return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

bool ByteBuffer::ReadUInt64(uint64_t* value) { return ReadNumber(value, 8); }

bool ByteBuffer::ReadBytes(char* out, size_t count)
{
    if (Length() < count)
        return false;
    if (count > 0)
        memcpy(out, Data(), count);
    start_ += count;
    return true;
}

bool ByteBuffer::ReadString(std::string* text, size_t count)
{
    if (text == nullptr || Length() < count)
        return false;
    // Appends, so text already in the string stays in front.
    text->append(Data(), count);
    start_ += count;
    return true;
}

void ByteBuffer::WriteUInt8(uint8_t value) { WriteNumber(value, 1); }

void ByteBuffer::WriteUInt16(uint16_t value) { WriteNumber(value, 2); }

void ByteBuffer::WriteUInt24(uint32_t value) { WriteNumber(value & 0xFFFFFFu, 3); }

void ByteBuffer::WriteUInt32(uint32_t value) { WriteNumber(value, 4); }

void ByteBuffer::WriteUInt64(uint64_t value) { WriteNumber(value, 8); }

// data must not point into this buffer, since making room can move or free the bytes before they
// are copied.
void ByteBuffer::WriteBytes(const char* data, size_t count)
{
    char* p = ReserveWriteBuffer(count);
    if (count > 0)
        memcpy(p, data, count);
}

void ByteBuffer::WriteString(const std::string& text) { WriteBytes(text.data(), text.size()); }

char* ByteBuffer::ReserveWriteBuffer(size_t count)
{
    // Has to come before end_ is used, because it may replace the array and move end_.
    MakeRoom(count);
    char* p = bytes_.get() + end_;
    end_ += count;
    return p;
}

bool ByteBuffer::Consume(size_t count)
{
    if (Length() < count)
        return false;
    start_ += count;
    return true;
}

void ByteBuffer::MakeRoom(size_t count)
{
    size_t unread = Length();
    // Only the space behind start_ counts. With 4096 bytes full and 100 of them read, a write of
    // 100 finds 3996 < 4096 and goes to Reshape, which moves the rest forward without allocating.
    if (size_ - start_ >= unread + count)
        return;
    Reshape(unread + count, unread);
}

// Cuts the unread bytes to size when there are more; a larger size only secures capacity and
// leaves Length() as it was.
void ByteBuffer::Resize(size_t size) { Reshape(size, std::min(size, Length())); }

// Keeps `keep` unread bytes at the front of an array of at least `needed`
// bytes: moved within the array when it is big enough, else copied into a
// new one of max(needed, capacity * 3 / 2).
void ByteBuffer::Reshape(size_t needed, size_t keep)
{
    if (needed <= size_) {
        // Source and target can overlap, which memcpy does not allow.
        memmove(bytes_.get(), Data(), keep);
    } else {
        // From 4096, a need of 5000 gives 6144, and a need of 8000 gives exactly 8000.
        size_t newSize = std::max(needed, size_ * 3 / 2);
        std::unique_ptr<char[]> grown = std::make_unique<char[]>(newSize);
        memcpy(grown.get(), Data(), keep);
        bytes_ = std::move(grown);
        size_ = newSize;
    }
    start_ = 0;
    end_ = keep;
    version_++;
}

ByteBuffer::ReadPosition ByteBuffer::GetReadPosition() const { return ReadPosition{start_, version_}; }

bool ByteBuffer::SetReadPosition(const ReadPosition& position)
{
    // The version is compared because after a move the same offset can still lie within the data
    // but mean other bytes.
    if (position.version != version_ || position.start > end_)
        return false;
    start_ = position.start;
    return true;
}

void ByteBuffer::Clear()
{
    memset(bytes_.get(), 0, size_);
    start_ = 0;
    end_ = 0;
    version_++;
}

}  // namespace talk_base
