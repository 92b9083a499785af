// The modal dialog in which a carousel is composed: cameras chosen from the
// device tree, in order, each with its dwell time and stream. It edits its
// own copy of the entries; the carousel window takes the list on OK.
#pragma once

#include "YqPlayViewGlobal.h"

#include <qd/QdRecords.h>

#include <QDialog>

#include <memory>
#include <vector>

class CarouselItemDelegate;
class CarouselItemModel;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTableView;
class QTreeView;
class TreeItemDelegate;

class YQPLAYVIEW_EXPORT LoopPlayWndSettingDlg : public QDialog
{
    Q_OBJECT

public:
    explicit LoopPlayWndSettingDlg(QWidget* parent = nullptr);
    ~LoopPlayWndSettingDlg() override;

    void setCarouselItems(__tagQdCarouselItem* items, int count);
    std::vector<__tagQdCarouselItem>& carouselItems();

    QTreeView* cameraTree() const { return _cameraTree; }
    QSpinBox* defaultTime() const { return _defaultTime; }
    QComboBox* defaultStream() const { return _defaultStream; }
    QTableView* selectedList() const { return _selectedList; }
    CarouselItemModel* model() const { return _model; }

public slots:
    void onAddBtnClicked();
    void onDeleteBtnClicked();
    void onDeleteAllBtnClicked();
    void onUpBtnClicked();
    void onDownBtnClicked();
    void add(const QModelIndex& index);

private:
    QPushButton* button(const QString& text);
    // The selected list's current row, or -1.
    int currentRow() const;

    QTreeView* _cameraTree = nullptr;
    QSpinBox* _defaultTime = nullptr;
    QComboBox* _defaultStream = nullptr;
    QTableView* _selectedList = nullptr;
    QPushButton* _addBtn = nullptr;
    QPushButton* _deleteBtn = nullptr;
    QPushButton* _clearBtn = nullptr;
    QPushButton* _upBtn = nullptr;
    QPushButton* _downBtn = nullptr;
    QPushButton* _okBtn = nullptr;
    QPushButton* _cancelBtn = nullptr;
    TreeItemDelegate* _treeDelegate = nullptr;
    std::unique_ptr<CarouselItemDelegate> _listDelegate;
    CarouselItemModel* _model = nullptr;
};
