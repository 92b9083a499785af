/*
 * Reads single values out of the envelope of an already parsed document. The decoders pick the
 * request or response element, fetch a child's text through ChildText, check it and report 0 or -1
 * through SetError. For names, the sequence number and the result, a missing envelope, a missing
 * child and a bad value all give the same -1, with an empty text or 0 returned. The login decoder
 * differs: its status speaks for the result number and not for the token.
 */
#include <TarvelProtocol/Envelope.h>

#include <TarvelProtocol/Document.h>

#include "EnvelopeNames.h"
#include "Numbers.h"

namespace tarvelprotocol {

namespace {

void SetError(int* error, bool valid)
{
    if (error != nullptr)
        *error = valid ? 0 : -1;
}

// found tells a missing child from an empty one: both return an empty text, but an empty element
// sets found to true.
std::string ChildText(const TiXmlElement* envelope, const char* name, bool* found)
{
    const TiXmlElement* child = envelope == nullptr ? nullptr : envelope->FirstChildElement(name);
    *found = child != nullptr;
    if (child == nullptr || child->GetText() == nullptr)
        return {};
    return child->GetText();
}

// Either envelope: a document holds one of them.
const TiXmlElement* AnyEnvelope(TiXmlDocument* document)
{
    const TiXmlElement* envelope = GetRequestElement(document);
    return envelope != nullptr ? envelope : GetResponseElement(document);
}

std::string RequestToken(TiXmlDocument* document, int* error)
{
    bool found = false;
    std::string token = ChildText(GetRequestElement(document), kTokenElement, &found);
    // A token that is too long is refused whole, not cut. An empty token element passes with error
    // 0.
    if (token.size() > kMaxTokenLength) {
        SetError(error, false);
        return {};
    }
    SetError(error, found);
    return token;
}

} // namespace

std::string GetRequestNameDecode(TiXmlDocument* document, int* error)
{
    bool found = false;
    std::string name = ChildText(GetRequestElement(document), kNameElement, &found);
    SetError(error, found && !name.empty());
    return name;
}

std::string GetResponseNameDecode(TiXmlDocument* document, int* error)
{
    bool found = false;
    std::string name = ChildText(GetResponseElement(document), kNameElement, &found);
    SetError(error, found && !name.empty());
    return name;
}

unsigned int GetSeqnumberDecode(TiXmlDocument* document, int* error)
{
    bool found = false;
    std::string text = ChildText(AnyEnvelope(document), kSeqElement, &found);
    uint64_t value = 0;
    // "-1", "12a" and "4294967296" are refused. The 0 returned then is also a valid number, so
    // callers have to look at error.
    bool valid = found && Numbers::ParseUnsigned(text, UINT32_MAX, &value);
    SetError(error, valid);
    return valid ? static_cast<unsigned int>(value) : 0;
}

std::string GetTokenDecode(TiXmlDocument* document, int* error)
{
    return RequestToken(document, error);
}

std::string GetLogoutReqTokenDecode(TiXmlDocument* document, int* error)
{
    return RequestToken(document, error);
}

std::string GetRealPlayStartReqTokenDecode(TiXmlDocument* document, int* error)
{
    return RequestToken(document, error);
}

int GetResponseErrorcodeDecode(TiXmlDocument* document, int* error)
{
    bool found = false;
    std::string text = ChildText(GetResponseElement(document), kResultElement, &found);
    int64_t value = 0;
    bool valid = found && Numbers::ParseSigned(text, INT32_MIN, INT32_MAX, &value);
    SetError(error, valid);
    return valid ? static_cast<int>(value) : 0;
}

std::string GetLoginRespTokenDecode(TiXmlDocument* document, int* code, int* status)
{
    // Kept in a local because status may be null while the check below still needs the outcome.
    int error = 0;
    int result = GetResponseErrorcodeDecode(document, &error);
    if (code != nullptr)
        *code = result;
    if (status != nullptr)
        *status = error;
    bool found = false;
    std::string token = ChildText(GetResponseElement(document), kTokenElement, &found);
    // An unreadable result withholds the token; a readable nonzero one does not. A missing token
    // gives an empty text with status 0.
    if (error != 0 || token.size() > kMaxTokenLength)
        return {};
    return token;
}

} // namespace tarvelprotocol
