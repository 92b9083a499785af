// A header with a select-all check box in its first section. A press on
// the header's left 18 pixels toggles the box and is not a section press,
// so it never sorts.
#pragma once

#include <YqManagementGlobal.h>

#include <QHeaderView>
#include <QPixmap>

class YQMANAGEMENT_EXPORT CheckBoxHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    // Presses left of this x toggle the box.
    static constexpr int kBoxEdge = 18;

    CheckBoxHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

    bool isChecked() const { return _checked; }
    // Repaints on a change; emits nothing.
    void setChecked(bool checked);

signals:
    void checkBoxClicked(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QPixmap _checkedPixmap;
    QPixmap _uncheckedPixmap;
    bool _checked = false;
};
