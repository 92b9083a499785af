// Growable byte buffer with a read position, in network or host order. Not
// synchronised: one thread at a time.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

namespace talk_base {

// Keeps start_ <= end_ <= size_ throughout. Copying is disabled, so the unread bytes have one
// owner.
class ByteBuffer {
public:
    enum ByteOrder { ORDER_NETWORK = 0, ORDER_HOST = 1 };

    // The read position and the version it belongs to.
    struct ReadPosition {
        size_t start;
        // Has to equal the buffer's version_ for the position to be accepted again.
        int version;
    };

    ByteBuffer();
    explicit ByteBuffer(ByteOrder order);
    ByteBuffer(const char* data, size_t length);
    ByteBuffer(const char* data, size_t length, ByteOrder order);
    explicit ByteBuffer(const char* text);
    ~ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // The pointer holds until a write, Resize() or Clear() moves, replaces or wipes the bytes.
    const char* Data() const { return bytes_.get() + start_; }
    size_t Length() const { return end_ - start_; }
    size_t Capacity() const { return size_; }
    ByteOrder Order() const { return order_; }

    // The number reads return false for a null pointer or too few bytes, and then change neither
    // the target nor the read position.
    bool ReadUInt8(uint8_t* value);
    bool ReadUInt16(uint16_t* value);
    bool ReadUInt24(uint32_t* value);
    bool ReadUInt32(uint32_t* value);
    bool ReadUInt64(uint64_t* value);
    bool ReadBytes(char* out, size_t count);
    bool ReadString(std::string* text, size_t count);

    void WriteUInt8(uint8_t value);
    void WriteUInt16(uint16_t value);
    void WriteUInt24(uint32_t value);
    void WriteUInt32(uint32_t value);
    void WriteUInt64(uint64_t value);
    void WriteBytes(const char* data, size_t count);
    void WriteString(const std::string& text);
    // The reserved bytes count as unread at once, so the caller must fill them before anything
    // reads them.
    char* ReserveWriteBuffer(size_t count);

    bool Consume(size_t count);
    void Resize(size_t size);
    ReadPosition GetReadPosition() const;
    bool SetReadPosition(const ReadPosition& position);
    void Clear();

private:
    void Construct(const char* data, size_t length, ByteOrder order);
    bool ReadNumber(uint64_t* value, size_t count);
    void WriteNumber(uint64_t value, size_t count);
    void MakeRoom(size_t count);
    void Reshape(size_t needed, size_t keep);

    std::unique_ptr<char[]> bytes_;
    // Capacity of the array, not the amount of data; that is end_ - start_.
    size_t size_ = 0;
    size_t start_ = 0;
    size_t end_ = 0;
    // Raised when offsets lose their meaning, not by plain reads or by writes that fit.
    int version_ = 0;
    ByteOrder order_ = ORDER_NETWORK;
};

}  // namespace talk_base
