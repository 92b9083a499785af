// A table of device rows under a heading: hardware devices by address or
// P2P devices by serial number. It grows by a row when the operator
// presses into the key of its last row.
#pragma once

#include <YqManagementGlobal.h>

#include "TemplateWidget.h"

#include <qd/QdRecords.h>

#include <QFrame>

#include <deque>
#include <utility>
#include <vector>

class QLabel;
class QVBoxLayout;

class YQMANAGEMENT_EXPORT DeviceTable : public QFrame
{
    Q_OBJECT

public:
    enum TableType { Hardware = 0, P2P = 1 };

    explicit DeviceTable(TableType type, QWidget* parent = nullptr);

    void addNewRow(const __tagQdDeviceNetParam& record);
    // A row with a key that is not configured and was never probed.
    bool hasNew() const;
    // False while any row's probe runs, or rows wait for their probe to be
    // started or for their result to be shown.
    bool isAllFinished() const;
    // Rows are probed, and their results shown, this many at a time, each
    // batch in its own turn of the event loop, so that a long table does
    // not hold the GUI thread.
    static constexpr int kRowsPerTurn = 16;
    int getTotalDeviceCount() const;
    int getCheckedDeviceCount() const;
    std::vector<__tagQdDeviceNetParam> getCheckedDeviceParam() const;
    // Handed to every row, those to come too.
    void setDefaultUsersSource(const TemplateWidget::DefaultUsersSource& source);

    const std::vector<TemplateWidget*>& rows() const { return _rows; }
    const std::vector<QLabel*>& headings() const { return _headings; }

public slots:
    void startChecking();
    void onTemplateWidgetClicked(int index);

private:
    TemplateWidget* appendRow();
    void checkNextRows();
    void queueResult(TemplateWidget* row, int state);
    void showNextResults();

    std::vector<QLabel*> _headings;
    std::vector<TemplateWidget*> _rows;
    QVBoxLayout* _rowBox = nullptr;
    TableType _type;
    TemplateWidget::DefaultUsersSource _defaultUsers;
    // The next row of a pass of startChecking; -1 when no pass is on.
    int _nextToCheck = -1;
    // Probe results that arrived and wait to be shown.
    std::deque<std::pair<TemplateWidget*, int>> _results;
};
