// The storage schedule page: the operator picks the server, a device or a
// camera on the left and sets, camera by camera, how the server records
// (record mode, schedule profile, retention, stream, folder), directly in
// the table or through the template row and "Set". "Save" writes the
// changed storage records; leaving changes behind asks first.
#pragma once

#include "YqManagementGlobal.h"

#include <PageWidget.h>

#include <qd/QdRecords.h>

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class CClient;
class COnlineSchedule;
class CVRDelegate;
class CVRModel;
class CVRTemModel;
class QFrame;
class QLabel;
class QListView;
class QModelIndex;
class QPushButton;
class QTableView;
class QTableWidget;
class QTreeView;
class ToolBox;
class VideoListModel;

class YQMANAGEMENT_EXPORT YqStoreSchedulePage : public PageWidget
{
    Q_OBJECT

public:
    explicit YqStoreSchedulePage(QWidget* parent = nullptr);
    ~YqStoreSchedulePage() override;

    YQ::_PageData pageData() const override;
    // Asks to save unsaved changes, then lets go of the tables' models and
    // of the last profiles dialog.
    void unInit(void* context) override;

    void showInfo(const QString& chnName, const QString& devGuid);
    void setShowName(const QString& chnName, const QString& devGuid);

    QTreeView* cameraTree() const { return m_tree; }
    QListView* cameraList() const { return m_list; }
    QTableView* cameraTable() const { return m_table; }
    QTableWidget* templateTable() const { return m_templateTable; }
    CVRModel* cameraModel() const { return m_model; }
    CVRTemModel* templateRow() const { return m_template.get(); }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    COnlineSchedule* scheduleDialog() const;
    ToolBox* toolBox() const { return m_toolBox; }

public slots:
    void initInfo();
    void showSchedule(QString chnName, QString schName, QString chnGuid, int mode);
    void onTreeViewClicked(const QModelIndex& index);
    void onListViewClicked(const QModelIndex& index);
    void onCameraListSearchTextChanged(const QString& text);
    void SelectSAllItem();
    void ClearSAllItem();
    void ApplySItem();
    void SaveSItem();
    void CancelSItem();
    void dataIsChange();

private:
    void createHeader();
    QWidget* createCameras();
    QWidget* createRightPanel();
    QStringList scheduleNames(bool reload) const;
    // The channel's rows from its own records, or from those given.
    void addRows(CClient* client, const __tagQdChannelParam& channel);
    void addRows(const __tagQdChannelParam& channel, const std::vector<const __tagQdStorageInfo*>& records);
    void selectNode(const QModelIndex& index);
    // The table again for the selection, as the current row of the camera
    // list or tree gives it.
    void reload();
    void setChanged(bool changed);
    bool changed() const;

    QFrame* m_header = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QTreeView* m_tree = nullptr;
    QListView* m_list = nullptr;
    VideoListModel* m_listModel = nullptr;
    ToolBox* m_toolBox = nullptr;
    QTableWidget* m_templateTable = nullptr;
    std::unique_ptr<CVRTemModel> m_template;
    QTableView* m_table = nullptr;
    CVRModel* m_model = nullptr;
    CVRDelegate* m_delegate = nullptr;
    QPointer<COnlineSchedule> m_dialog;
    QString m_chnName;
    QString m_devGuid;
};
