// The editor of the default users' table: letters and digits only, at most
// 31 of them, the password hidden as it is typed.
#pragma once

#include <YqManagementGlobal.h>

#include <QItemDelegate>

class YQMANAGEMENT_EXPORT QLoginConfigDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kMaxLength = 31;

    explicit QLoginConfigDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};
