// The device record of a server login: vendor 13, device type 902, the
// address (Latin-1), the port twice, the user name and password (UTF-8) and
// a new GUID naming the session. Texts are checked against their fields
// before they are written, since the field writer would cut them silently.
#pragma once

#include <qd/QdRecords.h>

#include <QString>

class ServerLoginRecord
{
public:
    enum Check { Ok, BadAddress, BadUser, BadPassword };

    // Bytes of a user name or password the record's 64-byte fields hold.
    static constexpr int kMaxTextBytes = sizeof(__tagQdDeviceParam::userName) - 1;

    // user and password are used as given (the caller trims them).
    static Check fill(__tagQdDeviceParam* record, const QString& serverText, const QString& user,
                      const QString& password);
};
