// Paints the export queue's cells (time, length, progress bar, state) and
// puts a "Cancel" or "Detail Info" button into the state cell of a clicked
// row. Each delegate keeps its own open editor, so pages over the same
// queue act on their own rows.
#pragma once

#include "YqExportListPageGlobal.h"

#include <QItemDelegate>
#include <QPersistentModelIndex>
#include <QPointer>

class QPushButton;
class QStyleOptionProgressBar;

class YQEXPORTLISTPAGE_EXPORT ItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit ItemDelegate(QObject* parent = nullptr);
    ~ItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // The view places editors again on every layout: the button keeps its
    // margins inside the cell.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // "h:m:s" of seconds, each a plain number: 3725 gives "1:2:5".
    static QString durationText(uint seconds);

public slots:
    void onBtnClicked();

protected:
    // Draws the bar with the application style; tests look at the option.
    virtual void paintProgressBar(QPainter* painter, const QStyleOptionProgressBar& bar) const;

private:
    void paintText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const QString& text) const;
    void paintProgress(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void showDetail(const QModelIndex& stateIndex);

    // The open editor and its cell; createEditor is const by its signature.
    mutable QPersistentModelIndex _indexOfEditor;
    mutable QPointer<QPushButton> _btn;
};
