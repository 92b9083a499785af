/*
 * Builds the server's device record from settings and opens an SDK connection with it.
 * connectionServer has connectionServerRecord fill the record, adds a session key, passes it to
 * the SDK and then wipes its password. The port comes from the shared client's server list, the
 * address and account from the ini file. The folder setting is read at each call, so a change
 * takes effect at the next connection.
 */
#include "ConnectionServer.h"

#include "ClientList.h"
#include "FieldText.h"

#include <qd/QdClientSDK.h>
#include <qd/QdEnums.h>
#include <sharedata/CClient.h>

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSettings>

namespace {

const int kDefaultPort = 6858;

QString& folderSetting()
{
    // Built on first use, so it does not depend on the start-up order of other statics.
    static QString s_folder;
    return s_folder;
}

// The storage account's password as the installation wrote it.
QString defaultPassword()
{
    QFile file(connectionServerFolder() + QStringLiteral("/storage-password"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first line counts. Trimming removes its line end, and blanks around the password
    // with it.
    return QString::fromUtf8(file.readLine()).trimmed();
}

// The last listed server's port, or the default.
int serverPort()
{
    CClient* client = CClient::GetInstence();
    if (client == nullptr)
        return kDefaultPort;
    const ClientServerList servers(client, client->GetServerParam(dev_req_get_server_info, nullptr, 0, false));
    if (!servers || servers->count <= 0)
        return kDefaultPort;
    return servers->items[servers->count - 1].PrivatePort;
}

// Logs the setting's name and the limit but not the value, which may be a password. One byte is
// kept for the terminating zero, so a 32-byte field takes 31.
template <size_t N>
bool put(char (&field)[N], const QString& value, const char* what)
{
    if (writeField(field, value))
        return true;
    qDebug() << "connectionServer:" << what << "does not fit its field of" << N - 1 << "bytes";
    return false;
}

} // namespace

void setConnectionServerFolder(const QString& folder)
{
    folderSetting() = folder;
}

QString connectionServerFolder()
{
    return folderSetting().isEmpty() ? QCoreApplication::applicationDirPath() : folderSetting();
}

bool connectionServerRecord(__tagQdDeviceParam* record)
{
    qd::zeroFill(*record);
    record->vendor = QD_VENDER_QUENDRA;
    record->deviceType = QD_DEVICE_TYPE_SERVER;
    record->port = record->port2 = serverPort();

    const QSettings ini(connectionServerFolder() + QStringLiteral("/WardexManagementConfig.ini"), QSettings::IniFormat);
    const QString host = ini.value(QStringLiteral("/SERVER/HOST")).toString();
    const QString user = ini.value(QStringLiteral("/SERVER/USER")).toString();
    const QString pass = ini.value(QStringLiteral("/SERVER/PASS")).toString();
    // The chain stops at the first value that does not fit, leaving the later fields zero.
    return put(record->address, host.isEmpty() ? QStringLiteral("127.0.0.1") : host, "/SERVER/HOST")
        && put(record->userName, user.isEmpty() ? QStringLiteral("hhyxkyccyf") : user, "/SERVER/USER")
        && put(record->password, pass.isEmpty() ? defaultPassword() : pass,
               pass.isEmpty() ? "the storage account's password" : "/SERVER/PASS");
}

int connectionServer()
{
    __tagQdDeviceParam record;
    if (!connectionServerRecord(&record)) {
        // A failed record may already hold the address and user name.
        qd::zeroFill(record);
        return -1;
    }
    // The connection's own server session, named as the client's login
    // names its one.
    CClient::GetGuid(record.serverKey, sizeof(record.serverKey));
    qDebug() << " LINK SERVER " << fieldText(record.address) << fieldText(record.userName);
    const int handle = QdSdkConnectDevice(&record, 1);
    qd::zeroFill(record.password);
    qDebug() << "QdSdkConnectServer:" << handle;
    return handle;
}
