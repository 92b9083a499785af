// Records filled with varied content through the field tables, and packets
// taken apart, for the codec's round-trip tests.
#pragma once

#include "RecordLayout.h"
#include "RecordTables.h"

#include <TarvelProtocol/TarvelProtocol.h>

#include <qd/QdRecords.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace codectest {

using tarvelprotocol::FieldKind;
using tarvelprotocol::RecordLayout;

// Byte ranges of a record that do not travel (pointers, array counts, the
// user password, padding before pointers).
using Ranges = std::vector<std::pair<size_t, size_t>>;

class Filler {
public:
    explicit Filler(unsigned seed = 16) : m_rng(seed) {}

    // A text of at most width-1 bytes mixing characters that need escaping,
    // control characters and multi-byte UTF-8.
    std::string Text(size_t width)
    {
        static const char* const kAtoms[] = {"a", "Z", "7", " ", "&", "<", ">", "\"", "'", "\t", "\n", "\r",
                                             "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "]]>", "-", "/"};
        std::string text;
        size_t wanted = m_rng() % width;
        for (;;) {
            std::string atom = kAtoms[m_rng() % (sizeof(kAtoms) / sizeof(kAtoms[0]))];
            if (text.size() + atom.size() > wanted)
                break;
            text += atom;
        }
        return text;
    }

    // Every byte random, then every text field of the table a valid text
    // (zero-padded), so bytes the table forgot show up after a round trip.
    void Fill(const RecordLayout& layout, void* record)
    {
        auto* bytes = static_cast<unsigned char*>(record);
        for (size_t i = 0; i < layout.size; ++i)
            bytes[i] = static_cast<unsigned char>(m_rng());
        FillTexts(layout, bytes);
    }

    template <typename T>
    T Make(const RecordLayout& layout)
    {
        T record;
        Fill(layout, &record);
        return record;
    }

    unsigned Next() { return static_cast<unsigned>(m_rng()); }

private:
    void FillTexts(const RecordLayout& layout, unsigned char* base)
    {
        for (const auto& field : layout.fields) {
            if (field.kind == FieldKind::Text) {
                std::memset(base + field.offset, 0, field.size);
                std::string text = Text(field.size);
                std::memcpy(base + field.offset, text.data(), text.size());
            } else if (field.kind == FieldKind::Record) {
                FillTexts(*field.nested, base + field.offset);
            }
        }
    }

    std::mt19937 m_rng;
};

// The record as the far end should see it: the ranges that do not travel
// zeroed.
template <typename T>
T Travelled(T record, const Ranges& notCarried)
{
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    for (const auto& range : notCarried)
        std::memset(bytes + range.first, 0, range.second - range.first);
    return record;
}

template <typename T>
void ExpectSameBytes(const T& expected, const T& actual, const char* what)
{
    const auto* a = reinterpret_cast<const unsigned char*>(&expected);
    const auto* b = reinterpret_cast<const unsigned char*>(&actual);
    for (size_t i = 0; i < sizeof(T); ++i) {
        if (a[i] != b[i]) {
            ADD_FAILURE() << what << ": first difference at byte " << i << " of " << sizeof(T);
            return;
        }
    }
}

struct DocumentDeleter {
    void operator()(TiXmlDocument* document) const { tarvelprotocol::ReleaseTiXmlDocument(document); }
};
using Document = std::unique_ptr<TiXmlDocument, DocumentDeleter>;

// One packet as a receiver sees it.
struct Packet {
    int headerLength = 0;
    int packetLength = 0;
    std::string header;
    std::string body;
    Document document; // XML bodies only

    // The bytes after the XML text in the body.
    std::string Tail() const
    {
        return body.substr(static_cast<size_t>(tarvelprotocol::GetXmlLength(document.get())));
    }
};

inline Packet Receive(const std::vector<char>& buffer, int length)
{
    Packet packet;
    packet.headerLength = tarvelprotocol::GetHttpLength(buffer.data(), length);
    packet.packetLength = tarvelprotocol::GetHttpPacketLength(buffer.data(), length);
    EXPECT_GT(packet.headerLength, 0);
    EXPECT_EQ(packet.packetLength, length);
    if (packet.headerLength <= 0 || packet.packetLength != length)
        return packet;
    packet.header.assign(buffer.data(), static_cast<size_t>(packet.headerLength));
    packet.body.assign(buffer.data() + packet.headerLength, static_cast<size_t>(length - packet.headerLength));
    std::string type = tarvelprotocol::GetContentType(buffer.data(), length);
    if (type == tarvelprotocol::kContentTypeXml)
        packet.document.reset(tarvelprotocol::Decode(packet.body.c_str()));
    return packet;
}

// Runs an encoder into a buffer of `size` bytes and takes the packet apart.
template <typename Encode>
Packet EncodeAndReceive(Encode encode, int size = 1 << 20)
{
    std::vector<char> buffer(static_cast<size_t>(size));
    int length = encode(buffer.data(), size);
    EXPECT_GT(length, 0);
    if (length <= 0)
        return {};
    return Receive(buffer, length);
}

} // namespace codectest
