// The "File List" pane of the recorder page's left bar: a title with a
// return button over a table of the record files found for the selected
// play window, each with a check box and a card.
#pragma once

#include "YqNvrPlayPageGlobal.h"

#include <QdRecordElementParam.h>

#include <QWidget>

#include <memory>
#include <vector>

class QPushButton;
class QTableView;
class RecordListModel;

class YQNVRPLAYPAGE_EXPORT NvrRecordList : public QWidget
{
    Q_OBJECT

public:
    explicit NvrRecordList(QWidget* parent = nullptr);
    ~NvrRecordList() override;

    // The list shows a copy of the records, check flags included.
    void updateRecordList(const std::vector<QdRecordElementParam>& records);
    // The model's own records, with the flags the operator set.
    std::vector<QdRecordElementParam>* recordList();
    QTableView* tableView() const { return _tableView; }

signals:
    void hideBtnClicked();

private:
    void setColumnWidths();

    QPushButton* _hideBtn = nullptr;
    QTableView* _tableView = nullptr;
    std::unique_ptr<RecordListModel> _model;
};
