/*
 * Converts the SMTP, FTP and DDNS settings records to and from wire bytes, each through one place
 * table shared by its builder and its reader. Byte 0 is outside the tables: builders fill it from
 * the channel argument, and readers do not pass it on to the record. The length given to ReadOne
 * or ReadList is derived from the same table, so it follows any edit to the places.
 */
#include "ConfigBodies.h"

namespace netaccess_zul {

namespace {

// The values and texts after the setting byte sit at the same offsets in
// the record and the body.
constexpr FieldPlace kSmtpPlaces[] = {
    {offsetof(QD_SMTP_PROPERTY, setting), 1, 1},
    {offsetof(QD_SMTP_PROPERTY, values), 4, sizeof(QD_SMTP_PROPERTY) - 4},
};
// The second place runs from record offset 4 to the end of the struct, so a field added to the
// struct also lengthens the wire body, and kFtpBodySize must still hold it. The SMTP table works
// the same way.
constexpr FieldPlace kFtpPlaces[] = {
    {offsetof(QD_FTP_PROPERTY, setting), 1, 1},
    {offsetof(QD_FTP_PROPERTY, value), 4, sizeof(QD_FTP_PROPERTY) - 4},
};
constexpr FieldPlace kDdnsPlaces[] = {
    {offsetof(QD_DDNS_PROPERTY, settings), 1, 3},
    {offsetof(QD_DDNS_PROPERTY, text), 4, 32},
    {offsetof(QD_DDNS_PROPERTY, value36), 36, 172},
};

// A named function because ReadDdns and ReadDdnsList both use it, which keeps single and list
// replies on one layout.
void readDdns(const char* element, QD_DDNS_PROPERTY& property)
{
    TakeFields(&property, element, kDdnsPlaces);
}

}  // namespace

void BuildSmtp(int channel, const QD_SMTP_PROPERTY& property, char body[kSmtpBodySize])
{
    std::memset(body, 0, kSmtpBodySize);
    body[0] = ChannelByte(channel);
    PutFields(body, &property, kSmtpPlaces);
}

int ReadSmtp(const CReplyBody& reply, QD_SMTP_PROPERTY& property)
{
    return reply.ReadOne("GetSmtp", FieldsEnd(kSmtpPlaces), property,
                         [](const char* body, QD_SMTP_PROPERTY& p) { TakeFields(&p, body, kSmtpPlaces); });
}

void BuildFtp(int channel, const QD_FTP_PROPERTY& property, char body[kFtpBodySize])
{
    std::memset(body, 0, kFtpBodySize);
    body[0] = ChannelByte(channel);
    PutFields(body, &property, kFtpPlaces);
}

int ReadFtp(const CReplyBody& reply, QD_FTP_PROPERTY& property)
{
    return reply.ReadOne("GetFtp", FieldsEnd(kFtpPlaces), property,
                         [](const char* body, QD_FTP_PROPERTY& p) { TakeFields(&p, body, kFtpPlaces); });
}

void BuildDdns(int channel, const QD_DDNS_PROPERTY& property, char* element)
{
    // Clears and fills a single element, so a caller building several must pass the start of each
    // one.
    std::memset(element, 0, kDdnsElementSize);
    element[0] = ChannelByte(channel);
    PutFields(element, &property, kDdnsPlaces);
}

int ReadDdns(const CReplyBody& reply, QD_DDNS_PROPERTY& property)
{
    return reply.ReadOne("GetDDNS", FieldsEnd(kDdnsPlaces), property, readDdns);
}

int ReadDdnsList(const CReplyBody& reply, QD_DDNS_PROPERTY* array, int max, int* count)
{
    return reply.ReadList("GetDvrDDNS", FieldsEnd(kDdnsPlaces), array, max, count, readDdns);
}

}  // namespace netaccess_zul
