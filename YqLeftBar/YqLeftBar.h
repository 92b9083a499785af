// The main window's left bar: the device tree of the login with a channel
// filter above it, and the view tree, whose double-clicked view opens in
// the live view and whose selected views start the view carousel. Both
// trees show the client logic's shared models, bound at init. On the
// playback tab a record list below them shows what a search of the view's
// channels found, with thumbnails; a chosen recording centres the play
// page's time line on it.
#pragma once

#include "YqLeftBarGlobal.h"

#include <IClientUiElement.h>

#include <qd/QdRecords.h>

#include <QString>
#include <QWidget>

#include <vector>

class CTreeNodeInfo;
class DeviceFilterModel;
class QLineEdit;
class QListView;
class QModelIndex;
class QToolButton;
class QTreeView;
class RecordFindModel;

class YQLEFTBAR_EXPORT YqLeftBar : public QWidget, public IClientUiElement {
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)
public:
    explicit YqLeftBar(QWidget* parent = nullptr);
    ~YqLeftBar() override;

    // Selects and opens the view last opened here; nothing when params.ini
    // names none or one the view tree no longer has.
    void selectLastViewNode();

    void init(YQ::TabType tab, YQ::StateType state, void* context) override;
    void unInit(void* context) override;
    // Channel status (302) reaches the device tree; anything else is ignored.
    void setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex) override;
    // 2 (view carousel) shows the carousel button pressed, any other mode not.
    void setMode(YQ::ModeType mode) override;
    // The playback tab shows the record list and searches the channels
    // last given when they were not searched yet.
    void setTab(YQ::TabType tab) override;
    // 20 (the channels of the view's cells) is searched on the playback
    // tab; anything else is ignored.
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;

private slots:
    void onFilterTextChanged(const QString& text);
    void onViewDoubleClicked(const QModelIndex& index);
    void onCarouselClicked();
    void updateCarouselButton();
    void onRecordClicked(const QModelIndex& index);

private:
    void bindModels();
    void openView(CTreeNodeInfo* view);
    // The selected views in tree order.
    std::vector<CTreeNodeInfo*> selectedViews() const;
    void collectSelectedViews(const QModelIndex& parent, std::vector<CTreeNodeInfo*>& out) const;
    void searchRecords();
    void clearRecords();

    QLineEdit* _filterEdit = nullptr;
    QTreeView* _deviceTree = nullptr;
    DeviceFilterModel* _deviceFilter = nullptr;
    QTreeView* _viewTree = nullptr;
    QToolButton* _carouselBtn = nullptr;
    QWidget* _recordPane = nullptr;
    QListView* _recordList = nullptr;
    // One model per search: the list shows what the last one found.
    RecordFindModel* _records = nullptr;
    std::vector<QD_CHANNEL_PARAM> _channels;
    bool _channelsSearched = false;
};
