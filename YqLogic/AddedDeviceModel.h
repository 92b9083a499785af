// The devices configured on the server, as the device management page's
// table; the page adds devices through it (with their channels, storage
// defaults and full rights for every user), edits one and deletes some.
// Each change is made in the shared device tree and in the configuration;
// a change the configuration refuses leaves the tree as it was.
#pragma once

#include "YqLogicGlobal.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <qd/QdRecords.h>
#include <yq/YqRecords.h>

#include <memory>
#include <vector>

class CTreeNodeInfo;

class YQLOGIC_EXPORT AddedDeviceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The most device nodes the device tree takes.
    static constexpr int kMaxDevices = 256;

    explicit AddedDeviceModel(QObject* parent = nullptr);
    ~AddedDeviceModel() override;

    // Rebuilds the rows from the device tree.
    void updateData();
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void selectAll(bool checked);
    std::vector<YQ::_DeviceInfo*> getCheckedDevices(bool all);
    void getStatisticData(int& total, int& checked, int& channels);

    // False when the configuration refused a write: the tree and the rows
    // then stay as they were. Devices configured already are skipped; at
    // kMaxDevices devices the adding stops.
    bool addDevice(const std::vector<QD_DEVICE_NET_PARAM>& found);
    // False when a delete was refused; devices whose delete was refused
    // stay in the tree.
    bool deleteDevice(const QModelIndex& index);
    bool deleteCheckedDevices();
    // False (the old record kept) when the change was refused.
    bool editDevice(const QModelIndex& index, const __tagQdDeviceParam* record);

private:
    bool _isDeviceAdded(__tagQdDeviceParam* device);
    bool _isDeviceCountMaxed();
    bool _add_device(std::vector<__tagQdDeviceParam>& devices, std::vector<__tagQdChannelParam>& channels);
    bool _delete_device(const std::vector<CTreeNodeInfo*>& nodes);
    void rebindDeviceTrees();

    QStringList _headers;
    std::vector<std::unique_ptr<YQ::_DeviceInfo>> _rows;
};
