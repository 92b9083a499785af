// The body of the device management page: the added devices with "Add",
// "Edit" and "Delete", the devices found on the LAN with "Add to" and
// "Refresh" and the choice of search kinds, each list with row and
// select-all check boxes and a summary line. A LAN search starts as the
// body is built. Adding, editing and deleting are offered to users who
// hold the management right and are no Operators; a refused change says
// so.
#pragma once

#include <YqManagementGlobal.h>

#include <qd/QdRecords.h>

#include <QWidget>

#include <vector>

class CheckBoxHeaderView;
class QAction;
class QLabel;
class QMenu;
class QModelIndex;
class QMovie;
class QPushButton;
class QTableView;

class YQMANAGEMENT_EXPORT AddDevicesWidget : public QWidget
{
    Q_OBJECT

public:
    // A click in column 0 left of this x (table coordinates) is on the box.
    static constexpr int kCheckBoxEdge = 19;

    explicit AddDevicesWidget(QWidget* parent = nullptr);
    ~AddDevicesWidget() override;

    QLabel* addedSummary() const { return _addedLabel; }
    QLabel* onlineSummary() const { return _onlineLabel; }
    QPushButton* addButton() const { return _addBtn; }
    QPushButton* editButton() const { return _editBtn; }
    QPushButton* deleteButton() const { return _deleteBtn; }
    QPushButton* addToButton() const { return _addToBtn; }
    QPushButton* refreshButton() const { return _refreshBtn; }
    QPushButton* searchTypeMenuButton() const { return _searchTypeMenuBtn; }
    QAction* onvifAction() const { return _onvifAction; }
    QAction* quendraAction() const { return _quendraAction; }
    QMenu* searchTypeMenu() const { return _searchTypeMenu; }
    QTableView* devicesTable() const { return _devicesTable; }
    QTableView* onlineTable() const { return _onlineTable; }
    CheckBoxHeaderView* devicesHeader() const { return _devicesHeader; }
    CheckBoxHeaderView* onlineHeader() const { return _onlineHeader; }
    QLabel* busyLabel() const { return _busyLabel; }
    QMovie* busyMovie() const { return _movie; }

public slots:
    void updateOnlineDevices();
    void updateAddedDeviceLabel();
    void updateOnlineDeviceLabel();
    void onDeviceTableViewClicked(const QModelIndex& index);
    void onDevicesHeaderviewCheckBoxClicked(bool checked);
    void onOnlineDevicesTableViewClicked(const QModelIndex& index);
    void onOnlineDevicesHeaderviewCheckBoxClicked(bool checked);
    void onAddBtnClicked();
    void onEditBtnClicked();
    void onDeleteBtnClicked();
    void onAddToBtnClicked();
    void onRefreshBtnClicked();
    void onSearchTypeMenuTriggered(QAction* ac);
    void onNetDeviceSearcherSearchFinished();

private:
    void _init();
    QWidget* addedPart();
    QWidget* onlinePart();
    QWidget* refreshCell();
    bool mayManage() const;
    bool isOnCheckBox(QTableView* table, const QModelIndex& index) const;
    bool askToDelete();
    void runAddDialog(const std::vector<__tagQdDeviceNetParam>& devices);
    void stopBusyIndicator();

    QLabel* _addedLabel = nullptr;
    QPushButton* _addBtn = nullptr;
    QPushButton* _editBtn = nullptr;
    QPushButton* _deleteBtn = nullptr;
    CheckBoxHeaderView* _devicesHeader = nullptr;
    QTableView* _devicesTable = nullptr;
    QLabel* _onlineLabel = nullptr;
    QPushButton* _addToBtn = nullptr;
    QPushButton* _refreshBtn = nullptr;
    QPushButton* _searchTypeMenuBtn = nullptr;
    QMenu* _searchTypeMenu = nullptr;
    QAction* _onvifAction = nullptr;
    QAction* _quendraAction = nullptr;
    CheckBoxHeaderView* _onlineHeader = nullptr;
    QTableView* _onlineTable = nullptr;
    QMovie* _movie = nullptr;
    QLabel* _busyLabel = nullptr;
};
