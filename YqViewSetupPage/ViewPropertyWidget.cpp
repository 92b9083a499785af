/*
 * Edits the carousel flag and time straight in the record of the view last clicked. setNotify
 * first empties the panel and then lets showView load the new view; the two change slots write
 * user input back and mark the view model changed. _currentView steers this: while it is null the
 * slots write nothing, so clearPanel drops it first and showView sets it last.
 */
#include "ViewPropertyWidget.h"

#include <ViewGroupListModel.h>
#include <YqLogic.h>

#include <sharedata/CTreeNodeInfo.h>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

ViewPropertyWidget::ViewPropertyWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("viewPropertyWidget"));
    setFixedHeight(320);

    auto* title = new QFrame(this);
    title->setObjectName(QStringLiteral("itemTitleFrame"));
    title->setFixedHeight(31);
    title->setFrameShape(QFrame::Panel);
    title->setFrameShadow(QFrame::Plain);
    auto* titleText = new QLabel(tr("View Property"), title);
    titleText->setObjectName(QStringLiteral("itemTitleText"));
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(3, 2, 2, 2);
    titleLayout->setSpacing(0);
    titleLayout->addWidget(titleText);

    _enableCarouselCheckBox = new QCheckBox(tr("Enable Carousel"), this);
    _enableCarouselCheckBox->setObjectName(QStringLiteral("enableCarouselCheckBox"));
    _carouselTimeBox = new QSpinBox(this);
    _carouselTimeBox->setObjectName(QStringLiteral("carouselTimeBox"));
    _carouselTimeBox->setRange(1, 3600);
    _carouselTimeBox->setValue(1);
    _carouselTimeBox->setFixedWidth(110);
    _carouselTimeBox->setEnabled(false);

    auto* body = new QVBoxLayout();
    body->setSpacing(10);
    body->setContentsMargins(10, 10, 10, 10);
    body->addWidget(_enableCarouselCheckBox);
    body->addWidget(new QLabel(tr("Carousel Time(SEC):"), this));
    body->addWidget(_carouselTimeBox);
    body->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addLayout(body);

    // Connected after the starting values are set, so construction runs neither slot.
    connect(_enableCarouselCheckBox, &QCheckBox::stateChanged, this, &ViewPropertyWidget::onCheckBoxStateChanged);
    connect(_carouselTimeBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ViewPropertyWidget::onSpinBoxValueChanged);
}

ViewPropertyWidget::~ViewPropertyWidget() = default;

void ViewPropertyWidget::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr)
        return;
    if (notification->type == YQ::NotifyViewClicked) {
        // Without this, the values of the new view would be written into the previous one while
        // being shown.
        clearPanel();
        showView(static_cast<CTreeNodeInfo*>(const_cast<void*>(notification->data)));
        return;
    }
    if (notification->type == YQ::NotifyViewDeleting)
        clearPanel();
}

void ViewPropertyWidget::clearPanel()
{
    // Must come first: the setters below can fire the change slots, which would otherwise store
    // flag 0 and time 1 in the view being left.
    _currentView = nullptr;
    _enableCarouselCheckBox->setChecked(false);
    _carouselTimeBox->setValue(1);
    _carouselTimeBox->setEnabled(false);
}

void ViewPropertyWidget::showView(CTreeNodeInfo* view)
{
    // A null node, or one that is no view, leaves the panel cleared.
    if (view == nullptr || view->GetTreeNodeType() != TreeNodeType_View)
        return;
    const QD_VIEW_RECORD* record = view->GetViewInfo();
    if (record == nullptr)
        return;
    // Shown before the view becomes current, so that showing is no edit;
    // a time outside the box's range is shown clamped and left as stored.
    _enableCarouselCheckBox->setChecked(record->carouselFlag != 0);
    // With the range 1 to 3600, a stored 0 shows as 1 and 5000 as 3600; _currentView is still
    // null, so the record keeps its own number.
    _carouselTimeBox->setValue(record->carouselTime);
    _currentView = view;
}

void ViewPropertyWidget::onCheckBoxStateChanged(int newState)
{
    QD_VIEW_RECORD* record = _currentView != nullptr ? _currentView->GetViewInfo() : nullptr;
    if (record != nullptr) {
        record->carouselFlag = newState == Qt::Checked ? 1 : 0;
        yqViewGroupListModel()->setDataChanged();
    }
    // Outside the record test because showView ticks the box before the view is current, and the
    // time box must be enabled then too.
    _carouselTimeBox->setEnabled(newState == Qt::Checked);
}

void ViewPropertyWidget::onSpinBoxValueChanged(int newValue)
{
    QD_VIEW_RECORD* record = _currentView != nullptr ? _currentView->GetViewInfo() : nullptr;
    if (record == nullptr)
        return;
    // With the box's default keyboard tracking this runs while the user types: entering 120 over
    // 30 stores 1, 12 and 120 in turn.
    record->carouselTime = newValue;
    yqViewGroupListModel()->setDataChanged();
}
