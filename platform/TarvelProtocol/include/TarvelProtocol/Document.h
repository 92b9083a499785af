// XML documents of the protocol and the readers of single values.
#pragma once

#include <tinyxml.h>

#include <string>

namespace tarvelprotocol {

// Parses a NUL-terminated body. Only the XML text up to the end of the root
// element is parsed (binary records may follow it); null when it does not
// parse or is nested deeper than any protocol document. Give it back with
// ReleaseTiXmlDocument.
TiXmlDocument* Decode(const char* text);
void ReleaseTiXmlDocument(TiXmlDocument* document);
// Length of the document's XML text as it was received; for a document not
// made by Decode, the length of its compact print.
int GetXmlLength(TiXmlDocument* document);

// The element's text as a number (0 when missing or not a 32-bit integer;
// *error then -1) and as text (empty when missing).
int GetInt(const TiXmlElement* element, int* error = nullptr);
std::string GetString(const TiXmlElement* element);

// Read a child's text (GetIntValue, GetStringValue) or an attribute
// (GetIntValueAtt) of an element that must carry the expected name. 0 when
// read; -1 when the element, its name or the value is missing or not valid,
// and the caller's preset value is left as it was. GetStringValue writes at
// most size-1 bytes, cut at a UTF-8 boundary, and always terminates.
int GetIntValue(const TiXmlElement* element, const char* expectedName, const char* childName, int* value);
int GetIntValueAtt(const TiXmlElement* element, const char* expectedName, const char* attributeName, int* value);
int GetStringValue(const TiXmlElement* element, const char* expectedName, const char* childName, char* buffer,
                   int size);

// The root's "request" or "response" element, or null when the document
// is not one of the protocol.
TiXmlElement* GetRequestElement(TiXmlDocument* document);
TiXmlElement* GetResponseElement(TiXmlDocument* document);

} // namespace tarvelprotocol
