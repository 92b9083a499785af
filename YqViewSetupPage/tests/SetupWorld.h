// The view setup tests' world: the view world (ViewWorld.h) logged in to
// the client SDK's server test plug-in, with the operator's private view
// group of the views the test asks for; and the rows of the views list.
#pragma once

#include <ViewWorld.h>

#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace setup_test {

using yq_test::Sent;
using yq_test::ViewSpec;

// The tree node a row of the views list or a tree stands for.
inline CTreeNodeInfo* nodeAt(const QModelIndex& index)
{
    return static_cast<CTreeNodeInfo*>(index.internalPointer());
}

// The row of the views list showing the view with this GUID; invalid when none does.
inline QModelIndex viewRowIn(QListView* viewsList, const std::string& guid)
{
    QAbstractItemModel* model = viewsList->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QModelIndex index = model->index(row, 0);
        if (guid == nodeAt(index)->GetGuid())
            return index;
    }
    return QModelIndex();
}

inline void clickViewIn(QListView* viewsList, const std::string& guid)
{
    QModelIndex index = viewRowIn(viewsList, guid);
    ASSERT_TRUE(index.isValid()) << guid;
    QTest::mouseClick(viewsList->viewport(), Qt::LeftButton, Qt::NoModifier, viewsList->visualRect(index).center());
}

// A view as the setup tests describe it: 4:3, camera cells 0 .. cameras-1
// over ch-1 .. ch-4.
inline ViewSpec setupView(const std::string& guid, int layout, int carouselTime = 0, int carouselFlag = 0,
                          int cameras = 0)
{
    return {guid, layout, QD_ASPECT_4_3, carouselTime, yq_test::cameras(cameras), carouselFlag};
}

// n views "v-1" .. "v-n" of layout 1x1 and no cameras.
inline std::vector<ViewSpec> plainViews(int n)
{
    std::vector<ViewSpec> views;
    for (int i = 1; i <= n; ++i)
        views.push_back(setupView("v-" + std::to_string(i), QD_LAYOUT_1X1));
    return views;
}

class SetupWorld : public yq_test::ViewWorld {
public:
    explicit SetupWorld(const std::vector<ViewSpec>& views) : ViewWorld(views, options()) {}

private:
    static yq_test::ViewWorldOptions options()
    {
        yq_test::ViewWorldOptions options;
        options.group = yq_test::privateGroup();
        options.withSdk = true;
        options.releaseLogic = true;
        return options;
    }
};

} // namespace setup_test
