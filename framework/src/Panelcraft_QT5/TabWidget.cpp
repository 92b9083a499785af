#include "TabWidget.h"

#include "TabBar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVariant>

TabWidget::TabWidget(QWidget* parent)
    : QTabWidget(parent)
{
    _addBtn = new QPushButton(this);
    _addBtn->setProperty("buttonType", "typeIconBtn");
    _addBtn->setObjectName("addNewTabBtn");
    _addBtn->setToolTip(tr("New Tab"));
    _addBtn->setFocusPolicy(Qt::NoFocus);
    _addBtn->hide();
    connect(_addBtn, &QPushButton::clicked, this, &TabWidget::tabAddRequested);

    // The tab widget asks its corner widgets for their size hints, which an
    // empty widget takes from its layout.
    _addBtnRoom = new QWidget(this);
    auto* roomLayout = new QHBoxLayout(_addBtnRoom);
    roomLayout->setContentsMargins(0, 0, 0, 0);
    _addBtnRoomSpace = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    roomLayout->addItem(_addBtnRoomSpace);
    setCornerWidget(_addBtnRoom, Qt::TopRightCorner);

    auto* bar = new TabBar;
    bar->setUsesScrollButtons(true);
    connect(bar, &TabBar::tabCloseRequested, this, &TabWidget::tabCloseRequested);
    connect(bar, &TabBar::tabIndependentRequested, this, &TabWidget::tabIndependentRequested);
    connect(bar, &TabBar::tabLayoutChanged, this, &TabWidget::onTabLayoutChanged);
    setTabBar(bar);
}

void TabWidget::onTabLayoutChanged()
{
    const QRect bar = tabBar()->geometry();
    // Keeps the add button's room free; a change of height lays the bar out
    // again, which comes back here with the same size.
    const QSize room(bar.height() + 5 + _rightRoom, 1);
    if (_addBtnRoomSpace->sizeHint() != room) {
        _addBtnRoomSpace->changeSize(room.width(), room.height(), QSizePolicy::Fixed, QSizePolicy::Fixed);
        _addBtnRoom->layout()->invalidate();
        _addBtnRoom->updateGeometry();
    }
    _addBtn->setFixedSize(bar.height(), bar.height());
    _addBtn->move(bar.right() + 5, bar.y());
    _addBtn->show();
    _addBtn->raise();
}

void TabWidget::setRightRoom(int pixels)
{
    _rightRoom = pixels;
    // Before the bar's first layout the add button stays hidden; that
    // layout takes the room.
    if (!_addBtn->isHidden())
        onTabLayoutChanged();
}

void TabWidget::setTabBarVisible(bool visible)
{
    tabBar()->setVisible(visible);
    _addBtn->setVisible(visible);
    _addBtnRoom->setVisible(visible);
}

void TabWidget::showIndependentBtn(int index, bool show)
{
    auto* bar = qobject_cast<TabBar*>(tabBar());
    if (bar == nullptr)
        return;
    QWidget* container = bar->tabButton(index, QTabBar::RightSide);
    if (container == nullptr)
        return;
    for (QObject* child : container->children()) {
        if (child->objectName() != QLatin1String("independentBtn"))
            continue;
        if (auto* button = qobject_cast<QPushButton*>(child))
            button->setVisible(show);
        return;
    }
}
