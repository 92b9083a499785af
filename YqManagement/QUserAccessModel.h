// The model behind the user dialogs' access tables: check boxes only, one
// column of user-level rights (global mode) or seven per camera (camera
// mode). The owning dialog fills it with row records, which the model owns,
// and reads and writes them in place; a click reaches setData through the
// check-box delegate.
#pragma once

#include "MyModelItemInfo.h"
#include "YqManagementGlobal.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <memory>
#include <vector>

class YQMANAGEMENT_EXPORT QUserAccessModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    QUserAccessModel(const QStringList& headers, bool perCamera, QObject* parent);
    ~QUserAccessModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Emits changeData first, whatever it is given. Switching on a check the
    // row does not grant stores nothing and answers false.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Takes the record; row 0 to rowCount().
    bool insertRow(int row, MyModelItemInfo* item, const QModelIndex& parent = QModelIndex());
    // Takes the records and appends them as one insertion, which an
    // attached view handles once and not once a row.
    void appendRows(std::vector<std::unique_ptr<MyModelItemInfo>> items);
    bool removeRow(int row, const QModelIndex& parent = QModelIndex());
    bool removeRowAll(const QModelIndex& parent = QModelIndex());
    void ResetModel();
    void setIsEnabled(int column);

    // The camera column's flag of a row, or null for a column beyond 6.
    static bool* cameraFlag(MyModelItemInfo& row, int column);
    static const bool* cameraFlag(const MyModelItemInfo& row, int column);

    int m_disabledColumn = -1;
    std::vector<MyModelItemInfo*> m_rows;
    QStringList m_headers;
    bool m_perCamera = false;

signals:
    void changeData();
    void selectAll(bool sel);

private:
    bool storeCheck(MyModelItemInfo& row, int column, bool* flag, const QVariant& value);
};
