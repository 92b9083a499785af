// A carousel window's property panel on the view setup page: one button
// that reruns the setting dialog and writes the result into the cell's view
// item. The panel belongs to the page and may outlive its window: then it
// does nothing.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QPointer>
#include <QWidget>

class LoopPlayWnd;
class QPushButton;

class YQPLAYVIEW_EXPORT LoopPlayProperty : public QWidget
{
    Q_OBJECT

public:
    explicit LoopPlayProperty(QWidget* parent = nullptr);
    ~LoopPlayProperty() override;

    void init(LoopPlayWnd* wnd);
    QPushButton* settingButton() const { return _settingBtn; }

public slots:
    void onShowSettingDlgBtnClicked();

private:
    QPushButton* _settingBtn = nullptr;
    QPointer<LoopPlayWnd> _wnd;
};
