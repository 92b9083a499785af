// Writes and reads records by their field tables.
#pragma once

#include "RecordLayout.h"
#include "XmlWriter.h"

class TiXmlElement;

namespace tarvelprotocol {

class RecordCodec {
public:
    // Appends <elementName> with the record's non-zero fields.
    static void Write(XmlWriter& writer, const char* elementName, const RecordLayout& layout, const void* record);
    // Zero-fills the record, then fills the fields found as children of the
    // element. False when a field's text is not valid for its kind (the
    // other fields are still read).
    static bool Read(const TiXmlElement* element, const RecordLayout& layout, void* record);

    // The fields alone, inside an element the caller opened (and may add
    // children to), and their reading from such an element.
    static void WriteFields(XmlWriter& writer, const RecordLayout& layout, const void* record);
    static bool ReadFields(const TiXmlElement* element, const RecordLayout& layout, void* record);
};

} // namespace tarvelprotocol
