// The grid's test world: the view world (ViewWorld.h) with one shared view
// group of the views the test describes and the export right on ch-1, a
// play view of a fixed size inside a shown parent, and fake tiles for kind 1
// (the other kinds get their own windows).
#pragma once

#include "FakeWnd.h"

#include <DialogAnswerer.h>

#include <LayoutItem.h>
#include <PlayView.h>
#include <ViewWorld.h>

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace grid_test {

// A view of more windows than one turn makes fills its other cells on
// later turns of the event loop: the open, then its end. A request made
// while another open runs is dropped or finishes that one; it is not
// waited for.
inline void openWhole(PlayView* view, const std::function<void()>& request)
{
    const bool busy = view->isOpeningView();
    request();
    if (busy)
        return;
    EXPECT_TRUE(QTest::qWaitFor([view] { return !view->isOpeningView(); }, 60000)) << "the open never ended";
}

// A notification handed to the grid as the pages hand it on.
inline void notifyView(PlayView* view, YQ::NotifyType type, const void* data)
{
    YQ::_NOTIFY_PARAM n;
    n.type = type;
    n.data = data;
    view->setNotify(&n);
}

using yq_test::cameras;
using yq_test::ItemSpec;
using yq_test::Sent;
using yq_test::viewGroup;
using yq_test::viewNodeIn;
using yq_test::ViewSpec;

class GridWorld : public yq_test::ViewWorld {
public:
    // withSdk: logged in to the client SDK's server test plug-in, for real
    // tiles.
    explicit GridWorld(const std::vector<ViewSpec>& views = {}, int groupType = 1, bool viewRights = true,
                       bool withSdk = false)
        : ViewWorld(views, options(groupType, viewRights, withSdk))
    {
        // Dropped pages, pictures and carousels ask for an address, a file
        // or entries: nobody answers.
        m_dialogs.when(DialogAnswerer::ofKind(AskedDialog::Dialog), DialogAnswer::cancel());
        m_dialogs.when(DialogAnswerer::ofKind(AskedDialog::OpenFile), DialogAnswer::cancel());
        LayoutItem::setWindowMaker([this](int kind, LayoutItem* cell) -> IChild* {
            if (kind != QD_CAMERA_VIEW_ITEM || !fakeTiles)
                return LayoutItem::makeDefaultWindow(kind, cell);
            auto* tile = new FakeWnd(kind, cell);
            tiles.push_back(tile);
            if (onTile)
                onTile(tile);
            return tile;
        });
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(800, 800);
        view = new PlayView(m_parent.get());
        view->setGeometry(0, 0, 800, 800);
        m_parent->show();
        view->init(YQ::RealPlayTab, YQ::NormalState, view);
    }
    ~GridWorld()
    {
        view->unInit(view);
        m_parent.reset();
        LayoutItem::setWindowMaker(nullptr);
    }

    void send(YQ::NotifyType type, const void* data) { notifyView(view, type, data); }
    void open(const std::string& guid)
    {
        openWhole(view, [&] { send(YQ::NotifyOpenView, viewNode(guid)); });
    }
    FakeWnd* tileIn(int index) const { return dynamic_cast<FakeWnd*>(view->item(index)->child()); }

    PlayView* view = nullptr;
    // False: camera cells get the real tile.
    bool fakeTiles = true;
    std::vector<FakeWnd*> tiles;
    std::function<void(FakeWnd*)> onTile;

private:
    static yq_test::ViewWorldOptions options(int groupType, bool viewRights, bool withSdk)
    {
        yq_test::ViewWorldOptions options;
        options.group.type = groupType;
        options.viewRights = viewRights;
        options.exportRight = true;
        options.withSdk = withSdk;
        return options;
    }

    DialogAnswerer m_dialogs;
    std::unique_ptr<QWidget> m_parent;
};

} // namespace grid_test
