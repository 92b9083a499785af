/*
 * Checks the server text, user name and password in that order, and the first that fails decides
 * the result. Only when all three pass is the record cleared and written, so a refused login
 * leaves it untouched.
 */
#include "ServerLoginRecord.h"

#include "ServerText.h"

#include <qd/QdBase.h>
#include <qd/QdEnums.h>
#include <sharedata/CSystemInfo.h>

ServerLoginRecord::Check ServerLoginRecord::fill(__tagQdDeviceParam* record, const QString& serverText,
                                                 const QString& user, const QString& password)
{
    const ServerText server(serverText);
    if (!server.isValid())
        return BadAddress;
    const QByteArray userBytes = user.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 21 euro signs take 63 bytes and fit, 22 take
    // 66 and are refused.
    if (userBytes.isEmpty() || userBytes.size() > kMaxTextBytes)
        return BadUser;
    const QByteArray passwordBytes = password.toUtf8();
    if (passwordBytes.isEmpty() || passwordBytes.size() > kMaxTextBytes)
        return BadPassword;
    qd::zeroFill(*record);
    record->vendor = QD_VENDER_QUENDRA;
    record->deviceType = QD_DEVICE_TYPE_SERVER;
    qd::writeText(record->address, server.address().toLatin1().toStdString());
    record->port = server.port();
    record->port2 = server.port();
    qd::writeText(record->userName, userBytes.toStdString());
    qd::writeText(record->password, passwordBytes.toStdString());
    CSystemInfo::GetGuid(record->serverKey, sizeof(record->serverKey));
    return Ok;
}
