#include "VideoWndPlayWidget.h"

#include <QEvent>
#include <QWindow>

namespace {

bool movesTheSurface(QEvent::Type type)
{
    return type == QEvent::Move || type == QEvent::Resize || type == QEvent::ParentChange || type == QEvent::Show;
}

} // namespace

VideoWndPlayWidget::VideoWndPlayWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    watchAncestors();
}

VideoWndPlayWidget::~VideoWndPlayWidget() = default;

QPaintEngine* VideoWndPlayWidget::paintEngine() const
{
    return nullptr;
}

void VideoWndPlayWidget::paintEvent(QPaintEvent*) {}

QRect VideoWndPlayWidget::windowPlace() const
{
    QWidget* native = nativeParentWidget();
    if (native == nullptr)
        return geometry();
    const QRect place(mapTo(native, QPoint()), size());
    QRect room = place;
    for (QWidget* w = parentWidget(); w != nullptr && w != native; w = w->parentWidget())
        room &= QRect(w->mapTo(native, QPoint()), w->size());
    if (!room.isEmpty())
        return place;
    // Left and above the parent's corner: an X child window there shows
    // nothing, and keeps its size for the picture drawn into it.
    return QRect(QPoint(-place.width() - 1, -place.height() - 1), place.size());
}

bool VideoWndPlayWidget::event(QEvent* event)
{
    // Its own moves and resizes Qt carries to the window itself; the window
    // system's answers to them come back as such events too, and placing
    // the window again on those would answer a late answer with an old size.
    if (event->type() == QEvent::ParentChange) {
        watchAncestors();
        placeLater();
    }
    return QWidget::event(event);
}

bool VideoWndPlayWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        watchAncestors();
    if (movesTheSurface(event->type()))
        placeLater();
    return QWidget::eventFilter(watched, event);
}

void VideoWndPlayWidget::watchAncestors()
{
    for (const QPointer<QWidget>& w : m_ancestors) {
        if (w)
            w->removeEventFilter(this);
    }
    m_ancestors.clear();
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_ancestors.emplace_back(w);
    }
}

void VideoWndPlayWidget::placeLater()
{
    // Once the layouts of the ancestors are done: one placing for a whole
    // chain of moves and resizes.
    if (m_placePending)
        return;
    m_placePending = true;
    QMetaObject::invokeMethod(this, &VideoWndPlayWidget::keepWindowInPlace, Qt::QueuedConnection);
}

void VideoWndPlayWidget::keepWindowInPlace()
{
    m_placePending = false;
    QWindow* window = windowHandle();
    // A hidden window Qt places itself when it shows it.
    if (window == nullptr || isWindow() || !isVisible() || testAttribute(Qt::WA_OutsideWSRange))
        return;
    // Qt itself unmaps a window of no size.
    const QRect place = windowPlace();
    if (place.isEmpty())
        return;
    if (window->geometry() != place)
        window->setGeometry(place);
}
