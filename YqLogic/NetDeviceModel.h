// The devices the last LAN search found, as the device management page's
// table: protocol, address, port, MAC, firmware version and whether each
// is configured already. Filled once all searches have ended.
#pragma once

#include "YqLogicGlobal.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <yq/YqRecords.h>

#include <memory>
#include <vector>

class YQLOGIC_EXPORT NetDeviceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit NetDeviceModel(QObject* parent = nullptr);
    ~NetDeviceModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Column 4 ("Is Added") is not sortable.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void selectAll(bool checked);
    std::vector<YQ::_NetDeviceInfo*> getCheckedDevices(bool all);
    void getStatisticData(int& total, int& checked, int& channels);
    void clear();

public slots:
    // Rebuilds the rows from the searcher's devices, in arrival order.
    void onNetDeviceSearcherSearchFinished();

private:

    QStringList _headers;
    std::vector<std::unique_ptr<YQ::_NetDeviceInfo>> _rows;
};

// True when the client's device tree already holds the device a searched
// or typed record describes.
YQLOGIC_EXPORT bool isNetDeviceConfigured(const __tagQdDeviceNetParam& device);
