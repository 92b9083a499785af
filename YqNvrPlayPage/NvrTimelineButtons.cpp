/*
 * Creates the time line's six buttons, places them by fixed offsets and shows or hides the four
 * that depend on the scroll position. No layout manages them, so the time line has to call place
 * when its width changes and showWhere when the visible part changes.
 */
#include "NvrTimelineButtons.h"

#include <SkinMgr.h>
#include <YqLogic.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QVariant>

namespace {

const char* const kSkinDir = "NvrPlayPage";

QPushButton* makeButton(QWidget* timeline, const char* toolTip, const char* image, int size, const char* name)
{
    auto* button = new QPushButton(timeline);
    button->setProperty("buttonType", "typeToolBtn");
    // The context must equal the one in the QT_TRANSLATE_NOOP marks below, or the translation is
    // not found.
    button->setToolTip(QCoreApplication::translate("NvrTimeline", toolTip));
    button->setIcon(QIcon(yqSkinMgr()->getPixmap(kSkinDir, image, QSize(), -1, -1)));
    button->setFixedSize(size, size);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

NvrTimelineButtons::NvrTimelineButtons(QWidget* timeline)
{
    _zoomIn = makeButton(timeline, QT_TRANSLATE_NOOP("NvrTimeline", "Zoom In"), "zoomin.png", 20, "zoomInBtn");
    _zoomOut = makeButton(timeline, QT_TRANSLATE_NOOP("NvrTimeline", "Zoom Out"), "zoomout.png", 20, "zoomOutBtn");
    _moveLeft =
        makeButton(timeline, QT_TRANSLATE_NOOP("NvrTimeline", "Left Align"), "left-align.png", 15, "moveLeftBtn");
    _moveRight =
        makeButton(timeline, QT_TRANSLATE_NOOP("NvrTimeline", "Right Align"), "right-align.png", 15, "moveRightBtn");
    _rowUp = makeButton(timeline, QT_TRANSLATE_NOOP("NvrTimeline", "Row Move Up"), "row-up.png", 15, "rowUpBtn");
    _rowDown =
        makeButton(timeline, QT_TRANSLATE_NOOP("NvrTimeline", "Row Move Down"), "row-down.png", 15, "rowDownBtn");
    // Hidden until showWhere reports something to scroll to; the two zoom buttons stay visible.
    for (QPushButton* hidden : {_moveLeft, _moveRight, _rowUp, _rowDown})
        hidden->hide();
}

void NvrTimelineButtons::place(int width)
{
    _zoomIn->move(25, 12);
    _zoomOut->move(45, 12);
    // The right-hand buttons follow the width: at 800 the row buttons start at 785 and, being 15
    // wide, end at the border.
    _moveLeft->move(width - 30, 19);
    _moveRight->move(width - 13, 19);
    _rowUp->move(width - 15, 67);
    _rowDown->move(width - 15, 84);
}

void NvrTimelineButtons::showWhere(bool canLeft, bool canRight, bool canUp, bool canDown)
{
    _moveLeft->setVisible(canLeft);
    _moveRight->setVisible(canRight);
    _rowUp->setVisible(canUp);
    _rowDown->setVisible(canDown);
}
