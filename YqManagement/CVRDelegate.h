// The editors of the camera table: combo boxes for record mode, schedule and
// stream, the retention and folder editors. Every change an editor makes is
// written into its row at once; picking "Edit" in a schedule asks for the
// profiles dialog of that row's camera; a click anywhere in the first
// column toggles the row's tick.
#pragma once

#include "YqManagementGlobal.h"

#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

class YQMANAGEMENT_EXPORT CVRDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CVRDelegate(QObject* parent);
    ~CVRDelegate() override;

    // "Edit" followed by the profile names; editors made later offer them.
    void setSchNameList(const QStringList& names);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void showSchedule(QString iName);

public slots:
    void stateChange(int i);
    // Commits the editor that signalled.
    void emitDataChanged();
    void setchnName(QString iName);
    void initInfo();

private:
    QStringList m_schNameList;
    // The camera of the row whose editor was filled last.
    mutable QString m_chnName;
};
