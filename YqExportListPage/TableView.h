// The export queue's table: a click on any cell of a row opens the button
// in that row's state cell.
#pragma once

#include "YqExportListPageGlobal.h"

#include <QTableView>

class YQEXPORTLISTPAGE_EXPORT TableView : public QTableView
{
    Q_OBJECT

public:
    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

public slots:
    void onClicked(const QModelIndex& index);
};
