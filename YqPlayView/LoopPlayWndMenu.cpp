/*
 * Cuts its icons from one skin picture, a row of square cells, and turns a triggered action into a
 * button id that the carousel window acts on. updateMenu has to run before the menu is shown,
 * since the loop entry and the enabled state are set only there and don't follow the window by
 * themselves.
 */
#include "LoopPlayWndMenu.h"

#include "LoopPlayWnd.h"

#include <SkinMgr.h>
#include <YqLogic.h>

namespace {

const char* const kSkinFolder = "PlayView";
constexpr int kCell = 26;

} // namespace

LoopPlayWndMenu::LoopPlayWndMenu(QWidget* parent) : QMenu(parent)
{
    _sprite = yqSkinMgr()->getPixmap(kSkinFolder, QStringLiteral("LoopPlayToolBar.png"), QSize(), -1, -1);
    _snapshot = entry(tr("Snapshot"), 0);
    _previous = entry(tr("Pre Video"), kCell);
    _loop = entry(tr("Start Loop"), 2 * kCell);
    _loop->setCheckable(true);
    _next = entry(tr("Next Video"), 3 * kCell);
    connect(this, &QMenu::triggered, this, &LoopPlayWndMenu::onTriggered);
}

LoopPlayWndMenu::~LoopPlayWndMenu() = default;

QAction* LoopPlayWndMenu::entry(const QString& text, int x)
{
    auto* action = new QAction(QIcon(), text, this);
    action->setIcon(cell(x));
    addAction(action);
    return action;
}

// x is a pixel offset, so 2 * 26 = 52 is the third cell. Without the picture the icon is empty and
// the entry still shows its text.
QIcon LoopPlayWndMenu::cell(int x) const
{
    if (_sprite.isNull())
        return QIcon();
    return QIcon(_sprite.copy(x, 0, kCell, kCell));
}

void LoopPlayWndMenu::onTriggered(QAction* action)
{
    if (action == _snapshot)
        emit menuActionClicked(SnapshotBtn);
    else if (action == _previous)
        emit menuActionClicked(PreviousBtn);
    else if (action == _loop)
        emit menuActionClicked(LoopBtn);
    else if (action == _next)
        emit menuActionClicked(NextBtn);
}

void LoopPlayWndMenu::updateMenu(LoopPlayWnd* wnd)
{
    if (wnd == nullptr)
        return;
    if (wnd->isPaused()) {
        // The start icon is a picture of its own; the strip's third cell serves the running state.
        _loop->setIcon(QIcon(yqSkinMgr()->getPixmap(kSkinFolder, QStringLiteral("play-right.png"), QSize(kCell, kCell),
                                                    0, 0)));
        _loop->setText(tr("Start Loop"));
    } else {
        _loop->setIcon(cell(2 * kCell));
        _loop->setText(tr("Stop Loop"));
    }
    const bool live = wnd->tab() == YQ::RealPlayTab;
    for (QAction* action : actions())
        action->setEnabled(live);
}
