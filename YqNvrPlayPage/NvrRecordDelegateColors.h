// The colours of the file list's cards, carried as properties of a hidden
// widget so that the style sheet can set them by its object name.
#pragma once

#include "YqNvrPlayPageGlobal.h"

#include <QColor>
#include <QWidget>

class YQNVRPLAYPAGE_EXPORT NvrRecordDelegateColors : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor itemBkColor READ itemBkColor WRITE setItemBkColor)
    Q_PROPERTY(QColor itemSelectedBkColor READ itemSelectedBkColor WRITE setItemSelectedBkColor)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor selectTextColor READ selectTextColor WRITE setSelectTextColor)
    Q_PROPERTY(QColor itemBorderColor READ itemBorderColor WRITE setItemBorderColor)

public:
    // parent is taken as the parent widget.
    explicit NvrRecordDelegateColors(QObject* parent = nullptr);

    QColor itemBkColor() const { return _itemBkColor; }
    void setItemBkColor(QColor c) { _itemBkColor = c; }
    QColor itemSelectedBkColor() const { return _itemSelectedBkColor; }
    void setItemSelectedBkColor(QColor c) { _itemSelectedBkColor = c; }
    QColor textColor() const { return _textColor; }
    void setTextColor(QColor c) { _textColor = c; }
    QColor selectTextColor() const { return _selectTextColor; }
    void setSelectTextColor(QColor c) { _selectTextColor = c; }
    QColor itemBorderColor() const { return _itemBorderColor; }
    void setItemBorderColor(QColor c) { _itemBorderColor = c; }

private:
    QColor _itemBkColor;
    QColor _itemSelectedBkColor;
    QColor _textColor;
    QColor _selectTextColor;
    QColor _itemBorderColor;
};
