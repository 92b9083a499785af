// The page of the client's export queue: a header and the queue's table,
// where a click on a row offers to cancel its task or shows how it ended.
#pragma once

#include "YqExportListPageGlobal.h"

#include <PageWidget.h>

#include <vector>

class QFrame;
class QLabel;
class TableView;

class YQEXPORTLISTPAGE_EXPORT YqExportListPage : public PageWidget
{
    Q_OBJECT

public:
    explicit YqExportListPage(QWidget* parent = nullptr);
    ~YqExportListPage() override;

    YQ::_PageData pageData() const override;
    void init(YQ::TabType tab, YQ::StateType state, void* context) override;

    TableView* tableView() const { return _tableView; }

    // The column widths for a table of that width: the widths the page
    // has in a full HD window, scaled down to fit a narrower one.
    static std::vector<int> columnWidths(int tableWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitColumns();

    QFrame* _headerFrame = nullptr;
    QLabel* _headerLabel = nullptr;
    TableView* _tableView = nullptr;
};
