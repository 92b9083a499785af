/*
 * Converts between records in memory and XML elements, guided by a layout table that gives each
 * field's name, kind, offset and size. Writing and reading walk the same table and call themselves
 * again for nested records. Zero and empty fields are left out of the XML, so a reader must start
 * from a zeroed record to get them back, which Read does. ReadFields instead lays the elements it
 * finds over what the record already holds.
 */
#include "RecordCodec.h"

#include "Base64.h"
#include "Numbers.h"

#include <qd/QdBase.h>

#include <tinyxml.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace tarvelprotocol {

namespace {

template <typename T>
T Load(const unsigned char* at)
{
    T value;
    // Copied bytewise because a field's address need not be aligned for T, and reading through a
    // cast pointer would break the aliasing rules.
    std::memcpy(&value, at, sizeof(T));
    return value;
}

template <typename T>
void Store(unsigned char* at, T value)
{
    std::memcpy(at, &value, sizeof(T));
}

bool AllZero(const unsigned char* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

void WriteAll(XmlWriter& writer, const RecordLayout& layout, const unsigned char* base)
{
    // Elements come out in table order, but ReadAll finds them by name, so their order does not
    // matter to it.
    for (const FieldLayout& field : layout.fields) {
        const unsigned char* at = base + field.offset;
        switch (field.kind) {
        case FieldKind::Text: {
            std::string text = qd::readText(reinterpret_cast<const char*>(at), field.size);
            if (!text.empty())
                writer.Text(field.name, text);
            break;
        }
        case FieldKind::Int32:
            if (int32_t value = Load<int32_t>(at); value != 0)
                writer.Number(field.name, value);
            break;
        case FieldKind::UInt32:
            if (uint32_t value = Load<uint32_t>(at); value != 0)
                writer.Unsigned(field.name, value);
            break;
        case FieldKind::UInt16:
            if (uint16_t value = Load<uint16_t>(at); value != 0)
                writer.Unsigned(field.name, value);
            break;
        case FieldKind::UInt8:
            if (at[0] != 0)
                writer.Unsigned(field.name, at[0]);
            break;
        case FieldKind::Bytes:
            // The full field is encoded, trailing zeros included, because ReadField accepts
            // nothing but the exact field size.
            if (!AllZero(at, field.size))
                writer.Text(field.name, Base64::Encode(std::string_view(reinterpret_cast<const char*>(at), field.size)));
            break;
        case FieldKind::Record:
            // Tests the raw bytes of the nested record, padding included, so stray padding can
            // produce an element with no children.
            if (!AllZero(at, field.nested->size)) {
                writer.Open(field.name);
                WriteAll(writer, *field.nested, at);
                writer.Close();
            }
            break;
        }
    }
}

const char* TextOf(const TiXmlElement* element)
{
    const char* text = element->GetText();
    // An element without text gives null, from which a string_view must not be built. As an empty
    // text it is refused by the number kinds.
    return text == nullptr ? "" : text;
}

// Declared ahead because ReadAll and ReadField call each other for nested records.
bool ReadField(const TiXmlElement* element, const FieldLayout& field, unsigned char* at);

bool ReadAll(const TiXmlElement* element, const RecordLayout& layout, unsigned char* base)
{
    bool valid = true;
    for (const FieldLayout& field : layout.fields) {
        const TiXmlElement* child = element->FirstChildElement(field.name);
        // A missing child is no error and leaves the field as it was. After a bad one the loop
        // goes on, so the other fields are still filled although the result is false.
        if (child != nullptr && !ReadField(child, field, base + field.offset))
            valid = false;
    }
    return valid;
}

bool ReadField(const TiXmlElement* element, const FieldLayout& field, unsigned char* at)
{
    std::string_view text = TextOf(element);
    switch (field.kind) {
    case FieldKind::Text:
        qd::writeText(reinterpret_cast<char*>(at), field.size, text);
        return true;
    case FieldKind::Int32: {
        int64_t value = 0;
        if (!Numbers::ParseSigned(text, INT32_MIN, INT32_MAX, &value))
            return false;
        Store<int32_t>(at, static_cast<int32_t>(value));
        return true;
    }
    case FieldKind::UInt32:
    case FieldKind::UInt16:
    case FieldKind::UInt8: {
        // The limit follows the field's width: "300" for a UInt8 is refused, where a plain cast
        // would store 44.
        uint64_t maximum = field.kind == FieldKind::UInt32 ? UINT32_MAX : field.kind == FieldKind::UInt16 ? UINT16_MAX : UINT8_MAX;
        uint64_t value = 0;
        if (!Numbers::ParseUnsigned(text, maximum, &value))
            return false;
        if (field.kind == FieldKind::UInt32)
            Store<uint32_t>(at, static_cast<uint32_t>(value));
        else if (field.kind == FieldKind::UInt16)
            Store<uint16_t>(at, static_cast<uint16_t>(value));
        else
            at[0] = static_cast<unsigned char>(value);
        return true;
    }
    case FieldKind::Bytes: {
        std::string bytes;
        // The length check must come before the copy, which takes field.size bytes: fewer decoded
        // bytes would be read past their end.
        if (!Base64::Decode(text, &bytes) || bytes.size() != field.size)
            return false;
        std::memcpy(at, bytes.data(), field.size);
        return true;
    }
    case FieldKind::Record:
        return ReadAll(element, *field.nested, at);
    }
    return false;
}

} // namespace

void RecordCodec::Write(XmlWriter& writer, const char* elementName, const RecordLayout& layout, const void* record)
{
    writer.Open(elementName);
    WriteAll(writer, layout, static_cast<const unsigned char*>(record));
    writer.Close();
}

void RecordCodec::WriteFields(XmlWriter& writer, const RecordLayout& layout, const void* record)
{
    WriteAll(writer, layout, static_cast<const unsigned char*>(record));
}

// A zero the sender left out does not reset the field here: a 5 already in the record stays 5.
bool RecordCodec::ReadFields(const TiXmlElement* element, const RecordLayout& layout, void* record)
{
    if (element == nullptr)
        return false;
    return ReadAll(element, layout, static_cast<unsigned char*>(record));
}

bool RecordCodec::Read(const TiXmlElement* element, const RecordLayout& layout, void* record)
{
    // Cleared before the null check, so a failed read still leaves defined contents. The record
    // must be plain data of layout.size bytes, since this overwrites all of it.
    std::memset(record, 0, layout.size);
    if (element == nullptr)
        return false;
    return ReadFields(element, layout, static_cast<unsigned char*>(record));
}

} // namespace tarvelprotocol
