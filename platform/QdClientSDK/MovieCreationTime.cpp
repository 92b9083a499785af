/*
 * Walks the nested boxes of a movie file and overwrites the times in its headers in place, so no
 * box changes size or position. stamp() first collects the headers through children(), which steps
 * from box to box with readBox(), and only then lets stampHeader() write. One fstream serves all
 * reads and writes, so each step seeks for itself and children() clears the error state it may
 * leave.
 */
#include "MovieCreationTime.h"

#include <fstream>
#include <vector>

namespace qdsdk {

namespace {

// Movie times count seconds from 1904-01-01.
constexpr uint64_t kFrom1904To1970 = 2082844800ull;

struct Box {
    uint64_t payload = 0; // offset of the box's contents
    uint64_t end = 0;     // offset just past the box
    char type[5] = {};
};

// The most significant byte comes first: 00 00 01 02 gives 258. Count may be at most 8.
uint64_t readBigEndian(const unsigned char* bytes, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The box at "at", which must end by "limit".
bool readBox(std::fstream& file, uint64_t at, uint64_t limit, Box& box)
{
    if (at + 8 > limit)
        return false;
    unsigned char header[16];
    file.seekg(static_cast<std::streamoff>(at));
    if (!file.read(reinterpret_cast<char*>(header), 8))
        return false;
    uint64_t size = readBigEndian(header, 4);
    uint64_t headerLength = 8;
    // A size of 1 says that the real size follows the type as 64 bits, which makes the header 16
    // bytes long.
    if (size == 1) {
        if (at + 16 > limit || !file.read(reinterpret_cast<char*>(header + 8), 8))
            return false;
        size = readBigEndian(header + 8, 8);
        headerLength = 16;
    } else if (size == 0) {
        size = limit - at; // up to the end of its parent
    }
    // A size below the header's length could keep children() from moving forward, endlessly so at
    // 0. Comparing with limit - at avoids the overflow that at + size could have with a huge
    // 64-bit size.
    if (size < headerLength || size > limit - at)
        return false;
    box.payload = at + headerLength;
    box.end = at + size;
    for (int i = 0; i < 4; ++i)
        box.type[i] = static_cast<char>(header[4 + i]);
    return true;
}

// The children of [from, to) of the given type.
std::vector<Box> children(std::fstream& file, uint64_t from, uint64_t to, const std::string& type)
{
    std::vector<Box> found;
    Box box;
    // Ends quietly at the first box that can't be read; those found before it are still returned.
    for (uint64_t at = from; at < to && readBox(file, at, to, box); at = box.end) {
        if (type == box.type)
            found.push_back(box);
    }
    // A failed read leaves the stream in an error state in which later seeks and reads would fail
    // too.
    file.clear();
    return found;
}

void writeBigEndian(unsigned char* out, uint64_t value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<unsigned char>(value & 0xff);
        value >>= 8;
    }
}

// mvhd, tkhd and mdhd begin alike: version, flags, then the creation and
// modification times, 32 bits each in version 0 and 64 in version 1.
bool stampHeader(std::fstream& file, const Box& box, uint64_t movieSeconds)
{
    unsigned char version = 0;
    file.seekg(static_cast<std::streamoff>(box.payload));
    if (!file.read(reinterpret_cast<char*>(&version), 1) || version > 1)
        return false;
    const int width = version == 1 ? 8 : 4;
    // Version 0 needs 4 + 8 bytes of contents, version 1 needs 4 + 16. In 32 bits the last time
    // that fits is 4294967295, which is 2212122495 in seconds since 1970.
    if (box.payload + 4 + 2 * width > box.end || (width == 4 && movieSeconds > 0xffffffffull))
        return false;
    unsigned char times[16];
    writeBigEndian(times, movieSeconds, width);
    writeBigEndian(times + width, movieSeconds, width);
    // Skips version and flags. The seek is also needed because a file stream can't go straight
    // from reading to writing.
    file.seekp(static_cast<std::streamoff>(box.payload + 4));
    return static_cast<bool>(file.write(reinterpret_cast<const char*>(times), 2 * width));
}

} // namespace

bool MovieCreationTime::stamp(const std::string& path, uint32_t unixSeconds)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    const uint64_t size = static_cast<uint64_t>(file.tellg());
    const std::vector<Box> movies = children(file, 0, size, "moov");
    if (movies.size() != 1)
        return false;
    const Box& movie = movies.front();
    const std::vector<Box> headers = children(file, movie.payload, movie.end, "mvhd");
    if (headers.size() != 1)
        return false;
    std::vector<Box> stamped = headers;
    for (const Box& track : children(file, movie.payload, movie.end, "trak")) {
        for (const Box& header : children(file, track.payload, track.end, "tkhd"))
            stamped.push_back(header);
        for (const Box& media : children(file, track.payload, track.end, "mdia")) {
            for (const Box& header : children(file, media.payload, media.end, "mdhd"))
                stamped.push_back(header);
        }
    }
    const uint64_t movieSeconds = unixSeconds + kFrom1904To1970;
    bool written = true;
    for (const Box& header : stamped)
        written = stampHeader(file, header, movieSeconds) && written;
    file.flush();
    // Buffered bytes may reach the file only at the flush, so a write error can first show here.
    return written && static_cast<bool>(file);
}

} // namespace qdsdk
