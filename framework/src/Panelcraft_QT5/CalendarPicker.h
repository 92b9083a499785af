// Framed panel around one calendar with a title, a close and a confirm
// button; the time line makes it a pop-up and drops it from its labels.
#pragma once

#include "PanelcraftGlobal.h"

#include <QDateTime>
#include <QFrame>

class Calendar;
class QLabel;
class QPushButton;

class PANELCRAFT_EXPORT CalendarPicker : public QFrame
{
    Q_OBJECT

public:
    explicit CalendarPicker(QWidget* parent = nullptr);

    void setDateTime(QDateTime& dt);

signals:
    void aboutToShow();
    void haveBeenHidden();
    void dateTimeCommited(const QDateTime& dt);

protected slots:
    void onOkBtnClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* _titleLabel = nullptr;
    QPushButton* _closeBtn = nullptr;
    Calendar* _calendar = nullptr;
    QPushButton* _okBtn = nullptr;
};
