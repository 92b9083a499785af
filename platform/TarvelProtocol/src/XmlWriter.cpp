#include "XmlWriter.h"

namespace tarvelprotocol {

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0 when the bytes there
// are not one (overlong forms, surrogates and values past U+10FFFF count as
// invalid, as a strict reader would treat them).
size_t Utf8SequenceLength(std::string_view text, size_t i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    if ((length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)))
        return 0;
    return length;
}

void AppendCharacterReference(std::string& out, unsigned value)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += "&#x";
    out += kHex[(value >> 4) & 0xF];
    out += kHex[value & 0xF];
    out += ';';
}

} // namespace

XmlWriter::XmlWriter(size_t limit) : m_limit(limit)
{
    m_text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
}

bool XmlWriter::Full()
{
    if (m_text.size() > m_limit)
        m_overflowed = true;
    return m_overflowed;
}

void XmlWriter::Open(const char* name)
{
    m_open.push_back(name);
    if (Full())
        return;
    m_text += '<';
    m_text += name;
    m_text += '>';
}

void XmlWriter::OpenWithAttribute(const char* name, const char* attribute, int64_t value)
{
    m_open.push_back(name);
    if (Full())
        return;
    m_text += '<';
    m_text += name;
    m_text += ' ';
    m_text += attribute;
    m_text += "=\"";
    m_text += std::to_string(value);
    m_text += "\">";
}

void XmlWriter::Close()
{
    if (m_open.empty())
        return;
    if (!m_overflowed) {
        m_text += "</";
        m_text += m_open.back();
        m_text += '>';
    }
    m_open.pop_back();
}

void XmlWriter::Text(const char* name, std::string_view text)
{
    Open(name);
    if (!m_overflowed) {
        // TinyXML drops a text that is nothing but white space, escaped or
        // not; in a CDATA section it keeps it.
        if (!text.empty() && text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
            m_text += "<![CDATA[";
            m_text += text;
            m_text += "]]>";
        } else {
            AppendEscaped(text);
        }
    }
    Close();
}

void XmlWriter::Number(const char* name, int64_t value)
{
    Text(name, std::to_string(value));
}

void XmlWriter::Unsigned(const char* name, uint64_t value)
{
    Text(name, std::to_string(value));
}

std::string XmlWriter::Finish()
{
    while (!m_open.empty())
        Close();
    return std::move(m_text);
}

void XmlWriter::AppendEscaped(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            size_t length = Utf8SequenceLength(text, i);
            if (length > 0) {
                m_text.append(text.data() + i, length);
                i += length;
            } else {
                // A byte that is not UTF-8 is written as the character of the
                // same number, so the reader never mistakes it for the start
                // of a longer sequence.
                AppendCharacterReference(m_text, c);
                ++i;
            }
            continue;
        }
        switch (c) {
        case '&':
            m_text += "&amp;";
            break;
        case '<':
            m_text += "&lt;";
            break;
        case '>':
            m_text += "&gt;";
            break;
        case '"':
            m_text += "&quot;";
            break;
        case '\'':
            m_text += "&apos;";
            break;
        default:
            if (c < 0x20 || c == 0x7F)
                AppendCharacterReference(m_text, c);
            else
                m_text += static_cast<char>(c);
        }
        ++i;
    }
}

} // namespace tarvelprotocol
