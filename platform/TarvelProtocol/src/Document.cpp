/*
 * Parses the XML at the front of a packet body into a TinyXML tree and reads single values from
 * it. Decode measures the root element, parses a copy of just that stretch and stores its length
 * in the document, where GetXmlLength finds it again. The value readers leave the tree unchanged
 * and report a missing element as a failure or an empty result.
 */
#include <TarvelProtocol/Document.h>

#include "EnvelopeNames.h"
#include "Numbers.h"
#include "ProtocolDocument.h"
#include "XmlScan.h"

#include <qd/QdBase.h>

#include <cstring>
#include <mutex>
#include <string>

namespace tarvelprotocol {

namespace {

void KeepWhiteSpace()
{
    // TinyXML condenses white space in texts through a process-wide switch;
    // texts such as paths and names must arrive as they were sent.
    static std::once_flag once;
    // Threads may decode at the same time; call_once holds the others back until the switch is
    // set, so none parses before it.
    std::call_once(once, [] { TiXmlBase::SetCondenseWhiteSpace(false); });
}

TiXmlElement* EnvelopeElement(TiXmlDocument* document, const char* name)
{
    if (document == nullptr)
        return nullptr;
    TiXmlElement* root = document->RootElement();
    if (root == nullptr || std::strcmp(root->Value(), kRootElement) != 0)
        return nullptr;
    return root->FirstChildElement(name);
}

bool HasName(const TiXmlElement* element, const char* expectedName)
{
    return element != nullptr && expectedName != nullptr && std::strcmp(element->Value(), expectedName) == 0;
}

} // namespace

TiXmlDocument* Decode(const char* text)
{
    KeepWhiteSpace();
    size_t xmlLength = 0;
    if (!XmlScan::FindRootEnd(text, &xmlLength))
        return nullptr;
    // Parse runs to a NUL, so the copy ends it at the root's close instead of letting it go on
    // into the bytes behind. The tree keeps its own strings and outlives this copy.
    std::string xml(text, xmlLength);
    auto* document = new ProtocolDocument(xmlLength);
    // Naming the encoding keeps TinyXML from picking one by the XML declaration.
    document->Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document->Error() || document->RootElement() == nullptr) {
        delete document;
        return nullptr;
    }
    return document;
}

void ReleaseTiXmlDocument(TiXmlDocument* document)
{
    delete document;
}

int GetXmlLength(TiXmlDocument* document)
{
    if (document == nullptr)
        return 0;
    // Printing cannot give back the received length: "<a></a>" came as 7 bytes but prints as "<a
    // />", 5 bytes.
    if (auto* decoded = dynamic_cast<ProtocolDocument*>(document))
        return static_cast<int>(decoded->XmlLength());
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    document->Accept(&printer);
    return static_cast<int>(printer.Size());
}

int GetInt(const TiXmlElement* element, int* error)
{
    int64_t value = 0;
    // GetText is null for an empty element and for one whose first child is not text, so both
    // count as not valid.
    bool valid = element != nullptr && element->GetText() != nullptr
        && Numbers::ParseSigned(element->GetText(), INT32_MIN, INT32_MAX, &value);
    if (error != nullptr)
        *error = valid ? 0 : -1;
    return valid ? static_cast<int>(value) : 0;
}

std::string GetString(const TiXmlElement* element)
{
    if (element == nullptr || element->GetText() == nullptr)
        return {};
    return element->GetText();
}

int GetIntValue(const TiXmlElement* element, const char* expectedName, const char* childName, int* value)
{
    if (!HasName(element, expectedName) || childName == nullptr || value == nullptr)
        return -1;
    int error = 0;
    // A missing child reaches GetInt as null and sets error. The local result keeps the caller's
    // preset until the read has succeeded.
    int read = GetInt(element->FirstChildElement(childName), &error);
    if (error != 0)
        return -1;
    *value = read;
    return 0;
}

int GetIntValueAtt(const TiXmlElement* element, const char* expectedName, const char* attributeName, int* value)
{
    if (!HasName(element, expectedName) || attributeName == nullptr || value == nullptr)
        return -1;
    const char* text = element->Attribute(attributeName);
    int64_t read = 0;
    // The range is checked before narrowing: "2147483648" fails here and does not wrap to a
    // negative number.
    if (text == nullptr || !Numbers::ParseSigned(text, INT32_MIN, INT32_MAX, &read))
        return -1;
    *value = static_cast<int>(read);
    return 0;
}

int GetStringValue(const TiXmlElement* element, const char* expectedName, const char* childName, char* buffer,
                   int size)
{
    if (!HasName(element, expectedName) || childName == nullptr || buffer == nullptr || size <= 0)
        return -1;
    const TiXmlElement* child = element->FirstChildElement(childName);
    // Only a missing child fails; an empty one is passed on as an empty text and returns 0.
    if (child == nullptr)
        return -1;
    qd::writeText(buffer, static_cast<size_t>(size), GetString(child));
    return 0;
}

TiXmlElement* GetRequestElement(TiXmlDocument* document)
{
    return EnvelopeElement(document, "request");
}

TiXmlElement* GetResponseElement(TiXmlDocument* document)
{
    return EnvelopeElement(document, "response");
}

} // namespace tarvelprotocol
