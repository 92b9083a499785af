/*
 * Produces the texts of an alarm table as static functions without state, so that a table model
 * can pass its records, headers and roles straight through. An alarm holds only its device's GUID,
 * so a cell's device and channel names are looked up in the shared-data client each time a cell is
 * asked for. The header texts are translated once by the caller's request and then handed back in
 * to be shown.
 */
#include "AlarmCells.h"

#include <sharedata/CClient.h>

#include <QCoreApplication>
#include <QSize>
#include <QString>

#include <algorithm>
#include <cstring>

QVariant AlarmCells::display(const __tagQdAlarmData& alarm, int column)
{
    QString deviceName;
    QString channelName;
    if (CClient* client = CClient::GetInstence()) {
        __tagQdDeviceParam devices[2];
        __tagQdChannelParam channel;
        qd::zeroFill(devices[0]);
        qd::zeroFill(devices[1]);
        qd::zeroFill(channel);
        // One byte longer than the record's field: a GUID that fills the field completely still
        // ends in a zero.
        char guid[sizeof(alarm.deviceGuid) + 1] = {};
        std::memcpy(guid, alarm.deviceGuid, sizeof(alarm.deviceGuid));
        const int found = client->GetDeviceParam(guid, devices, 2, &channel);
        // One record found reads index 0, two read index 1; the minimum keeps the index inside the
        // array of two.
        if (found > 0) {
            // A device behind a server comes after the server's record.
            deviceName = QString::fromStdString(qd::readText(devices[std::min(found, 2) - 1].name));
            channelName = QString::fromStdString(qd::readText(channel.name));
        }
    }
    switch (column) {
    case 0:
        return alarm.alarmNumber;
    case 1:
        return QCoreApplication::translate("AlarmModel", "Unsettled");
    case 2:
        return alarm.alarmType;
    case 3:
        return QString::fromStdString(qd::readText(alarm.beginTime)) + " ~ " +
               QString::fromStdString(qd::readText(alarm.endTime));
    case 4:
        return deviceName;
    default:
        return channelName;
    }
}

QStringList AlarmCells::headers()
{
    // The macro only marks the texts for the translation tools; the loop below translates them,
    // and its context must stay the same as here.
    const char* const names[] = {
        QT_TRANSLATE_NOOP("AlarmModel", "ID"),         QT_TRANSLATE_NOOP("AlarmModel", "Processing Status"),
        QT_TRANSLATE_NOOP("AlarmModel", "Alarm Type"), QT_TRANSLATE_NOOP("AlarmModel", "Alarm Time"),
        QT_TRANSLATE_NOOP("AlarmModel", "Device"),     QT_TRANSLATE_NOOP("AlarmModel", "Channel"),
    };
    QStringList out;
    for (const char* name : names)
        out << QCoreApplication::translate("AlarmModel", name);
    return out;
}

QVariant AlarmCells::header(const QStringList& headers, int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter);
    if (role == Qt::SizeHintRole)
        return QSize(150, 30);
    if (role == Qt::DisplayRole && section >= 0 && section < headers.size())
        return headers.at(section);
    return QVariant();
}
