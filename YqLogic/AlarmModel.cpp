/*
 * Keeps copies of incoming alarms in a list that owns them and shows them through a vector of
 * plain pointers, which gives the views access by row number. Adding an alarm first drops the
 * oldest if needed, then appends the copy and rebuilds the vector within a model reset. Cell texts
 * are worked out at each request, with the device and channel names looked up in the shared-data
 * client.
 */
#include "AlarmModel.h"

#include <sharedata/CClient.h>

#include <QIcon>
#include <QSize>

#include <cstring>

namespace {

// Compared with the size before the new alarm is appended: at 200 held nothing goes and the list
// grows to 201; at 201 one goes and one comes.
constexpr size_t kMaxHeldBeforeAdd = 200;

} // namespace

AlarmModel::AlarmModel(QObject* parent) : QAbstractTableModel(parent)
{
    _headers << tr("ID") << tr("Processing Status") << tr("Alarm Type") << tr("Alarm Time") << tr("Device")
             << tr("Channel");
}

AlarmModel::~AlarmModel() = default;

void AlarmModel::addAlarm(__tagQdAlarmData const* alarm)
{
    if (alarm == nullptr)
        return;
    qDebug("addAlarm(),size:%d,guid:%s,type:%d", static_cast<int>(_alarmList.size()),
           qd::readText(alarm->channelGuid).c_str(), alarm->alarmType);
    if (_alarmList.size() > kMaxHeldBeforeAdd)
        _alarmList.pop_front();
    _alarmList.push_back(std::make_unique<__tagQdAlarmData>(*alarm));
    beginResetModel();
    // The vector is refilled whole, since dropping the oldest shifts every row by one. The records
    // themselves do not move, because each has its own allocation that the list owns.
    _rows.clear();
    for (const auto& held : _alarmList)
        _rows.push_back(held.get());
    endResetModel();
}

std::vector<__tagQdAlarmData*> AlarmModel::alarmDatas()
{
    return _rows;
}

int AlarmModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int AlarmModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant AlarmModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(_rows.size()))
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::DecorationRole)
        return QIcon();
    if (role != Qt::DisplayRole)
        return QVariant();

    const __tagQdAlarmData* alarm = _rows[static_cast<size_t>(index.row())];
    QString deviceName;
    QString channelName;
    if (CClient* client = CClient::GetInstence()) {
        __tagQdDeviceParam devices[2];
        __tagQdChannelParam channel;
        qd::zeroFill(devices[0]);
        qd::zeroFill(devices[1]);
        qd::zeroFill(channel);
        // The extra byte keeps the copied GUID zero-terminated even when the field has no room for
        // a terminator.
        char guid[sizeof(alarm->deviceGuid) + 1] = {};
        std::memcpy(guid, alarm->deviceGuid, sizeof(alarm->deviceGuid));
        if (client->GetDeviceParam(guid, devices, 2, &channel) > 0) {
            deviceName = QString::fromStdString(qd::readText(devices[0].name));
            channelName = QString::fromStdString(qd::readText(channel.name));
        }
    }
    switch (index.column()) {
    case 0:
        return alarm->alarmNumber;
    case 1:
        return tr("Unsettled");
    case 2:
        return alarm->alarmType;
    case 3:
        return QString::fromStdString(qd::readText(alarm->beginTime)) + " ~ " +
               QString::fromStdString(qd::readText(alarm->endTime));
    case 4:
        return deviceName;
    default:
        return channelName;
    }
}

QVariant AlarmModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter);
    if (role == Qt::SizeHintRole)
        return QSize(150, 30);
    if (role == Qt::DisplayRole && section >= 0 && section < _headers.size())
        return _headers.at(section);
    return QVariant();
}

// Refuses every edit, which matches the flags below: they never include the editable one.
bool AlarmModel::setData(const QModelIndex&, const QVariant&, int)
{
    return false;
}

Qt::ItemFlags AlarmModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
