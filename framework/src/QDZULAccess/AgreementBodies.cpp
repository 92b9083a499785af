/*
 * Packs one protocol setting into a zeroed wire element and reads it back. The protocol code
 * decides which further fields exist, and both directions ask the same two predicates, so writer
 * and reader agree on the layout.
 */
#include "ConfigBodies.h"

#include "WireBytes.h"

#include <cstring>

namespace netaccess_zul {

namespace {

bool CarriesPort(uint8_t code)
{
    return code == 1 || code == 2 || code == 4 || code == 8 || code == 16 || code == 32;
}

// Codes are compared whole, not as bit masks: code 1 carries port and option, code 2 the port
// alone, code 3 neither.
bool CarriesOption(uint8_t code)
{
    return code == 1 || code == 8;
}

}  // namespace

void BuildAgreement(int channel, const QD_AGREEMENT_PROPERTY& property, char* element)
{
    std::memset(element, 0, kAgreementElementSize);
    element[0] = ChannelByte(channel);
    element[1] = static_cast<char>(property.setting);
    element[2] = static_cast<char>(property.protocolCode);
    if (CarriesPort(property.protocolCode))
        WriteAt<uint16_t>(element, 4, property.port);
    if (CarriesOption(property.protocolCode))
        element[6] = static_cast<char>(property.option);
}

// port and option keep their old values when the code does not carry them.
void ReadAgreement(const char* element, QD_AGREEMENT_PROPERTY& property)
{
    property.setting = ReadAt<uint8_t>(element, 1);
    property.protocolCode = ReadAt<uint8_t>(element, 2);
    if (CarriesPort(property.protocolCode))
        property.port = ReadAt<uint16_t>(element, 4);
    if (CarriesOption(property.protocolCode))
        property.option = ReadAt<uint8_t>(element, 6);
}

int ReadAgreements(const CReplyBody& reply, QD_AGREEMENT_PROPERTY* array, int max, int* count)
{
    return reply.ReadList("GetAgreementProperty", kAgreementElementRead, array, max, count, ReadAgreement);
}

}  // namespace netaccess_zul
