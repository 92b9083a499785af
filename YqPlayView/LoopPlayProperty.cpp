/*
 * The button reruns the setting dialog of the window given to init and, once it was accepted, has
 * that same window write its list into the view item record.
 */
#include "LoopPlayProperty.h"

#include "LoopPlayWnd.h"

#include <QPushButton>
#include <QVBoxLayout>

LoopPlayProperty::LoopPlayProperty(QWidget* parent) : QWidget(parent)
{
    _settingBtn = new QPushButton(tr("Carousel setup..."));
    _settingBtn->setFixedHeight(22);
    auto* column = new QVBoxLayout(this);
    column->addWidget(_settingBtn);
    connect(_settingBtn, &QPushButton::clicked, this, &LoopPlayProperty::onShowSettingDlgBtnClicked);
}

LoopPlayProperty::~LoopPlayProperty() = default;

void LoopPlayProperty::init(LoopPlayWnd* wnd)
{
    _wnd = wnd;
}

void LoopPlayProperty::onShowSettingDlgBtnClicked()
{
    if (_wnd == nullptr || _wnd->viewItemNode() == nullptr)
        return;
    // This guarded copy turns null if the window is deleted while the dialog runs.
    QPointer<LoopPlayWnd> wnd = _wnd;
    const bool accepted = wnd->showSettingDlgToSet();
    // The modal dialog turns the event loop: the window or its cell may be
    // gone when it returns.
    if (!accepted || wnd == nullptr || wnd->viewItemNode() == nullptr || wnd->state() != YQ::SettingState)
        return;
    YQ::_NOTIFY_PARAM reason;
    // updateViewItemNode writes the entries for every type other than NotifyItemCleared.
    reason.type = YQ::NotifyItemUpdate25;
    wnd->updateViewItemNode(wnd->viewItemNode(), &reason);
}
