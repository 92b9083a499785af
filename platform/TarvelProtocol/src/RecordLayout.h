// Field tables: how one shared record travels as XML. A record is one
// element with one child per field, named as the record's member; fields
// that are zero or empty are left out, and a reader leaves fields it does
// not find at zero. Pointers and the counts of the arrays they carry are
// not fields: the codec writes those arrays as child elements of their own.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace tarvelprotocol {

enum class FieldKind {
    Text,     // zero-terminated UTF-8 text in a fixed field
    Int32,    // int32_t and the 32-bit enumerations
    UInt32,
    UInt16,
    UInt8,
    Bytes,    // a reserved range carried as base64
    Record,   // a nested record
};

struct RecordLayout;

struct FieldLayout {
    const char* name;
    FieldKind kind;
    size_t offset;
    size_t size;
    const RecordLayout* nested; // Record fields only
};

struct RecordLayout {
    RecordLayout(size_t recordSize, std::initializer_list<FieldLayout> recordFields)
        : size(recordSize), fields(recordFields)
    {
    }

    size_t size;
    std::vector<FieldLayout> fields;
};

} // namespace tarvelprotocol
