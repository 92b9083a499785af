// The left column of the recorder page: the cameras of the device tree to
// drag into the play view (or those matching a search text), the day and
// record type to search for with the search button, and behind "File List"
// the record files found for the selected cell, whose checked files it
// exports. The searches themselves are the page's.
#pragma once

#include "YqNvrPlayPageGlobal.h"

#include <IClientUiElement.h>

#include <qd/QdEnums.h>

#include <QDateTime>
#include <QWidget>

#include <memory>

class Calendar;
class NvrRecordList;
class PlayView;
class QComboBox;
class QListView;
class QPushButton;
class QSplitter;
class QTreeView;
class VideoListModel;

class YQNVRPLAYPAGE_EXPORT NvrLeftBar : public QWidget, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    explicit NvrLeftBar(QWidget* parent = nullptr);
    ~NvrLeftBar() override;

    // data is the page's PlayView.
    void init(YQ::TabType tab, YQ::StateType state, void* data) override;
    void unInit(void* data) override;
    // 21 refreshes the file list, 4 exports its checked files.
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;
    void setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex) override;

    __enumQdRecordMode getSearchRecordMode() const;
    // The calendar's day; invalid when none is selected.
    QDateTime getSearchRecordDateTime() const;
    // The selected cell's stored records, while the file list shows.
    void updateRecordList();

    NvrRecordList* recordList() const { return _recordList; }
    Calendar* calendar() const { return _calendar; }

signals:
    void refleshRecordBtnClicked();
    void showRecordListBtnClicked();

private slots:
    void onRefleshRecordBtnClicked();
    void onShowRecordListBtnClicked();
    void onRecordListHideBtnClicked();
    void onSearchDeviceBtnClicked();
    void onDeviceSearchTextChanged(const QString& text);

private:
    QWidget* createCameraPane();
    QWidget* createSearchPane();
    bool createExportTasks();

    QWidget* _cameraSearchRow = nullptr;
    QTreeView* _deviceTree = nullptr;
    QListView* _cameraList = nullptr;
    std::unique_ptr<VideoListModel> _cameraListModel;
    Calendar* _calendar = nullptr;
    QComboBox* _recordType = nullptr;
    QPushButton* _searchBtn = nullptr;
    QPushButton* _showBtn = nullptr;
    QSplitter* _splitter = nullptr;
    NvrRecordList* _recordList = nullptr;
    PlayView* _playView = nullptr;
};
