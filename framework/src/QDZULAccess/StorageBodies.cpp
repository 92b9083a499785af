/*
 * Converts storage records to and from the byte layout of request and reply bodies. The builders
 * zero the body, put the channel in byte 0 and the record's fields behind it. The readers give
 * ReadList a minimum length and a converter for one element. Body byte 0 is never copied into a
 * record.
 */
#include "ConfigBodies.h"

#include "WireBytes.h"

namespace netaccess_zul {

namespace {

// Highest byte read is 5, so an element needs at least 6.
constexpr int kStorageRead = 6;
// Each row gives record offset, body offset and length; the last field ends at 12 + 1 = 13.
constexpr FieldPlace kInfoPlaces[] = {
    {offsetof(QD_STORAGE_INFO_, first), 1, 3},
    {offsetof(QD_STORAGE_INFO_, value1), 4, 8},
    {offsetof(QD_STORAGE_INFO_, last), 12, 1},
};

// The kind-dependent byte travels only for kinds 0 and 1.
bool carriesKindByte(uint8_t kind)
{
    return kind == 0 || kind == 1;
}

void readStorage(const char* element, QD_STORAGE_PROPERTY& property)
{
    property.first = ReadAt<uint8_t>(element, 1);
    property.kind = ReadAt<uint8_t>(element, 2);
    // For other kinds, such as 2, kindDependent keeps whatever the caller's record held.
    if (carriesKindByte(property.kind))
        property.kindDependent = ReadAt<uint8_t>(element, 3);
    property.fourth = ReadAt<uint8_t>(element, 4);
    property.fifth = ReadAt<uint8_t>(element, 5);
}

void readStorageInfo(const char* element, QD_STORAGE_INFO_& info)
{
    TakeFields(&info, element, kInfoPlaces);
}

}  // namespace

void BuildStorage(int channel, const QD_STORAGE_PROPERTY& property, char* element)
{
    // Zeroing first leaves byte 3 at zero for kinds that don't carry it.
    std::memset(element, 0, kStorageElementSize);
    element[0] = ChannelByte(channel);
    element[1] = static_cast<char>(property.first);
    element[2] = static_cast<char>(property.kind);
    if (carriesKindByte(property.kind))
        element[3] = static_cast<char>(property.kindDependent);
    element[4] = static_cast<char>(property.fourth);
    element[5] = static_cast<char>(property.fifth);
}

int ReadStorages(const CReplyBody& reply, QD_STORAGE_PROPERTY* array, int max, int* count)
{
    return reply.ReadList("GetStorageProperty", kStorageRead, array, max, count, readStorage);
}

void BuildStorageOption(int channel, const QD_STORAGE_OPTION& option, char body[kStorageOptionSize])
{
    std::memset(body, 0, kStorageOptionSize);
    body[0] = ChannelByte(channel);
    std::memcpy(body + 1, option.options, sizeof(option.options));
}

int ReadStorageInfos(const CReplyBody& reply, QD_STORAGE_INFO_* array, int max, int* count)
{
    return reply.ReadList("GetStorageInfo", FieldsEnd(kInfoPlaces), array, max, count, readStorageInfo);
}

}  // namespace netaccess_zul
