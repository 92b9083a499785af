// The device tree as the left bar shows it: channels whose name holds the
// filter text (any case), together with the devices and servers above them.
// An empty filter shows every row.
#pragma once

#include <QSortFilterProxyModel>
#include <QString>

class DeviceFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit DeviceFilterModel(QObject* parent = nullptr);

    QString filterText() const { return _filter; }
    // Re-filters only when the text changed.
    void setFilterText(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString _filter;
};
