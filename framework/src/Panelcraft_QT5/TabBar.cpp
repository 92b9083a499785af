/*
 * Gives each inserted tab a small container with two buttons and filters their events. A press on
 * either button is turned into a request signal carrying the tab's index. The buttons store no
 * index: it is looked up from the button's position at the time of the press, so it stays right
 * after tabs are moved or removed.
 */
#include "TabBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVariant>

namespace {
// TabWidget::showIndependentBtn finds the button by this same text, so both places must change
// together.
const char* const kIndependentName = "independentBtn";
const char* const kCloseName = "closeTabBtn";
}  // namespace

TabBar::TabBar(QWidget* parent)
    : QTabBar(parent)
{
}

void TabBar::tabInserted(int index)
{
    auto* independentBtn = new QPushButton;
    independentBtn->installEventFilter(this);
    independentBtn->setProperty("buttonType", "typeToolBtn");
    independentBtn->setObjectName(kIndependentName);
    independentBtn->setToolTip(tr("Independent Window"));
    independentBtn->setFixedSize(16, 16);

    auto* closeBtn = new QPushButton;
    closeBtn->setProperty("buttonType", "typeToolBtn");
    closeBtn->setObjectName(kCloseName);
    closeBtn->setToolTip(tr("Close Tab"));
    closeBtn->installEventFilter(this);
    closeBtn->setFixedSize(16, 16);

    auto* container = new QWidget(this);
    auto* layout = new QHBoxLayout(container);
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(independentBtn);
    layout->addWidget(closeBtn);
    setTabButton(index, QTabBar::RightSide, container);
}

bool TabBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    const QString name = watched->objectName();
    const bool independent = name == QLatin1String(kIndependentName);
    const bool close = name == QLatin1String(kCloseName);
    auto* button = qobject_cast<QWidget*>(watched);
    if ((!independent && !close) || button == nullptr)
        return QObject::eventFilter(watched, event);
    // tabAt expects bar coordinates, while the button lives in a container, hence the way through
    // global ones. The button's top left corner stands for the press.
    const QPoint inBar = mapFromGlobal(button->mapToGlobal(QPoint(0, 0)));
    const int index = tabAt(inBar);
    if (index == -1)
        return QObject::eventFilter(watched, event);
    // The request goes out on the press, and the press is consumed so the
    // button itself never clicks.
    if (independent)
        emit tabIndependentRequested(index);
    else
        emit tabCloseRequested(index);
    return true;
}

void TabBar::tabLayoutChange()
{
    emit tabLayoutChanged();
}
