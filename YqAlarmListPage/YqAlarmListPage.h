// The alarms received since login, oldest at the top, in a read-only table
// over the client's alarm model. The newest alarm is scrolled into view
// each time one arrives.
#pragma once

#include "YqAlarmListPageGlobal.h"

#include <PageWidget.h>

class QTableView;

class YQALARMLISTPAGE_EXPORT YqAlarmListPage : public PageWidget
{
    Q_OBJECT

public:
    explicit YqAlarmListPage(QWidget* parent = nullptr);
    ~YqAlarmListPage() override;

    // Type 6, "Alarm List", may move into a window of its own.
    YQ::_PageData pageData() const override;

    QTableView* tableView() const;

private:
    void showNewest();

    QTableView* _table = nullptr;
};
