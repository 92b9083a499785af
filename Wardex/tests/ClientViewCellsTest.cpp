// The other cell kinds of a view, made on the view setup page as an
// operator makes them and then shown on the live page: a web page whose
// address is typed into its dialog, a picture chosen in the file chooser by
// keys, and a carousel of three channels picked in its dialog, saved and
// read back from the configuration database; a hot-spot item then stored
// straight into the last cell. After a fresh start of the client the view
// opened on the live page shows the loopback page (and a clicked link in
// the same cell), the picture, the carousel turning through its channels
// and the hot spot's idle tile, each checked on screenshots.
#include "LiveViewTest.h"
#include "LoopbackPages.h"

#include <ChannelPicture.h>
#include <Screenshot.h>

#include <qd/QdEnums.h>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using wardex_testing::WidgetPlace;
using wardex_testing::WindowGeometry;

namespace {

using namespace std::chrono_literals;

const int kChannels = 4;
const char* const kViewName = "Cell kinds";

const char* const kFirstPage =
    "<html><body style=\"margin:0;background:#1e50c8\">"
    "<a href=\"/second\" style=\"display:block;height:3000px;color:#1e50c8\">next</a></body></html>";
const char* const kSecondPage = "<html><body style=\"margin:0;background:#28b43c\">second</body></html>";
const QColor kFirstColour(0x1e, 0x50, 0xc8);
const QColor kSecondColour(0x28, 0xb4, 0x3c);

const QColor kHotSpotFrame(255, 165, 0);

// The picture's four quarters, in reading order; the cell stretches it.
const QColor kQuarters[4] = {QColor(220, 40, 40), QColor(230, 210, 40), QColor(40, 200, 200), QColor(150, 60, 200)};

bool near(const QColor& seen, const QColor& wanted)
{
    const int r = seen.red() - wanted.red();
    const int g = seen.green() - wanted.green();
    const int b = seen.blue() - wanted.blue();
    return r * r + g * g + b * b < 30 * 30;
}

std::string text(const QColor& colour)
{
    std::ostringstream out;
    out << "(" << colour.red() << "," << colour.green() << "," << colour.blue() << ")";
    return out.str();
}

// The colour at a fraction of the area's width and height.
QColor at(const QImage& screen, const WindowGeometry& area, double x, double y)
{
    return screen.pixelColor(area.x + static_cast<int>(area.width * x), area.y + static_cast<int>(area.height * y));
}

// Empty when the cell shows the picture's quarters stretched over it.
std::string quartersWrong(const QImage& screen, const WindowGeometry& cell)
{
    std::string wrong;
    const double spots[4][2] = {{0.25, 0.3}, {0.75, 0.3}, {0.25, 0.75}, {0.75, 0.75}};
    for (int quarter = 0; quarter < 4; ++quarter) {
        const QColor seen = at(screen, cell, spots[quarter][0], spots[quarter][1]);
        if (!near(seen, kQuarters[quarter]))
            wrong += " quarter " + std::to_string(quarter) + " " + text(seen);
    }
    return wrong;
}

// Empty when the middle of each of the cell's sides is orange within a few
// pixels of the edge and its inside is not.
std::string frameWrong(const QImage& screen, const WindowGeometry& cell)
{
    std::string wrong;
    const int middleX = cell.x + cell.width / 2;
    const int middleY = cell.y + cell.height / 2;
    // Where each side starts and the step inwards.
    const int sides[4][4] = {{middleX, cell.y, 0, 1},
                             {middleX, cell.y + cell.height - 1, 0, -1},
                             {cell.x, middleY, 1, 0},
                             {cell.x + cell.width - 1, middleY, -1, 0}};
    for (const auto& side : sides) {
        bool framed = false;
        std::string seen;
        for (int in = 0; in < 5 && !framed; ++in) {
            const QColor colour = screen.pixelColor(side[0] + side[2] * in, side[1] + side[3] * in);
            framed = near(colour, kHotSpotFrame);
            seen += text(colour);
        }
        if (!framed)
            wrong += " side " + seen;
    }
    if (near(at(screen, cell, 0.5, 0.6), kHotSpotFrame))
        wrong += " orange inside too";
    return wrong;
}

class ClientViewCellsTest : public LiveViewTest {
protected:
    void SetUp() override { startWorld(kChannels, {}, Road::ThroughServer); }

    std::string sql(const std::string& statement) { return m_database.scalar(statement, "v"); }

    void clickEntry(const std::string& menu, const std::string& entry)
    {
        WidgetPlace item;
        ASSERT_TRUE(waitFor("item", menu, entry, &item)) << menu << " " << entry << "\n" << m_client->errorOutput();
        click(item);
    }

    // The View Setup page with a new 2x2 view named kViewName; its cells.
    std::vector<WidgetPlace> newView()
    {
        WidgetPlace button;
        EXPECT_TRUE(waitFor("widget", "viewSetupBtn", "", &button));
        click(button);
        EXPECT_TRUE(waitFor("tab", "", "View Setup")) << m_client->errorOutput();
        WidgetPlace add;
        EXPECT_TRUE(waitFor("widget", "addViewBtn", "", &add));
        click(add);
        clickEntry("newViewsMenu", "4:3");
        clickEntry("QMenu", "2x2");
        EXPECT_TRUE(waitFor("row", "viewsList", "New view(2x2)")) << m_client->errorOutput();
        EXPECT_TRUE(m_input.focus(m_main));
        EXPECT_TRUE(m_input.key({"ctrl+a"}));
        EXPECT_TRUE(m_input.type(kViewName));
        EXPECT_TRUE(m_input.key({"Return"}));
        EXPECT_TRUE(waitFor("row", "viewsList", kViewName)) << m_client->errorOutput();
        WidgetPlace page;
        EXPECT_TRUE(waitFor("widget", "viewSetupPage", "", &page));
        return waitCells(page.place, 4);
    }

    // An entry of the page's additional items dragged onto a cell; the
    // dialog its drop opens, once it shows.
    WidgetPlace dropAdditional(const std::string& entry, const WidgetPlace& cell, const std::string& dialogTitle)
    {
        WidgetPlace row;
        EXPECT_TRUE(waitFor("row", "additionalItemsList", entry, &row)) << m_client->errorOutput();
        drag(row, cell);
        WidgetPlace dialog;
        EXPECT_TRUE(waitFor("active", "", dialogTitle, &dialog)) << entry << "\n" << m_client->errorOutput();
        return dialog;
    }

    // The first entry of that kind, name and text inside the window.
    bool waitInside(const WidgetPlace& window, const std::string& kind, const std::string& name,
                    const std::string& text, WidgetPlace& found)
    {
        const auto until = std::chrono::steady_clock::now() + kUiTime;
        while (std::chrono::steady_clock::now() < until) {
            for (const WidgetPlace& each : m_places->find(kind, name, text)) {
                if (live_view::inside(window.place, each.place)) {
                    found = each;
                    return true;
                }
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    std::string makePicture()
    {
        QImage picture(160, 120, QImage::Format_RGB32);
        for (int quarter = 0; quarter < 4; ++quarter) {
            const int left = quarter % 2 * 80;
            const int top = quarter / 2 * 60;
            for (int y = top; y < top + 60; ++y) {
                for (int x = left; x < left + 80; ++x)
                    picture.setPixelColor(x, y, kQuarters[quarter]);
            }
        }
        const std::string path = m_client->folder() + "/quarters.png";
        EXPECT_TRUE(picture.save(QString::fromStdString(path), "PNG"));
        return path;
    }

    // Screenshots until check passes on one or the time is up; the last is
    // kept as name. Empty when it passed, else what check said last.
    template <typename Check>
    std::string waitScreen(const std::string& name, std::chrono::seconds time, Check check)
    {
        std::string wrong = "no screenshot";
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until) {
            const QImage screen(QString::fromStdString(wardex_testing::Screenshot::ofScreen(m_display.display(), name)));
            if (!screen.isNull()) {
                wrong = check(screen);
                if (wrong.empty())
                    return wrong;
            }
            std::this_thread::sleep_for(300ms);
        }
        return wrong;
    }

    // The area's colour at its middle, when it is wanted.
    std::string middleIs(const QImage& screen, const WindowGeometry& area, const QColor& wanted)
    {
        const QColor seen = at(screen, area, 0.5, 0.6);
        return near(seen, wanted) ? std::string() : "middle " + text(seen) + " not " + text(wanted);
    }

    // Screenshots until the carousel cell shows channel to; empty then.
    // Showing any channel but from or to on the way is wrong.
    std::string waitTurn(const WindowGeometry& cell, int from, int to, const std::string& name)
    {
        bool reported = false;
        return waitScreen(name, 120s, [&](const QImage& screen) {
            std::string seen;
            if (live_view::cellShows(screen, cell, to, seen))
                return std::string();
            for (int other = 0; other < 3; ++other) {
                std::string ignored;
                if (!reported && other != from && other != to && live_view::cellShows(screen, cell, other, ignored)) {
                    ADD_FAILURE() << "channel " << other + 1 << " came between " << from + 1 << " and " << to + 1;
                    reported = true;
                }
            }
            return "channel " + std::to_string(to + 1) + " not shown:" + seen;
        });
    }

    // The client stopped and started again, logged in afresh, so that what
    // it shows comes from the database.
    void restartClient()
    {
        ASSERT_TRUE(m_client->stop());
        std::remove(m_client->widgetPlacesPath().c_str());
        logIn();
    }
};

TEST_F(ClientViewCellsTest, WebPictureCarouselAndHotSpotCellsAreSavedAndShownOnTheLivePage)
{
    wardex_testing::LoopbackPages pages({{"/", kFirstPage}, {"/second", kSecondPage}});
    ASSERT_NE(pages.port(), 0);
    const std::string address = pages.address("/");
    const std::string picture = makePicture();

    const std::vector<WidgetPlace> cells = newView();
    ASSERT_EQ(cells.size(), 4u) << m_client->errorOutput();
    WidgetPlace header;
    ASSERT_TRUE(waitFor("widget", "headerLabel", "Additional Items", &header));
    click(header);

    dropAdditional("HTML Page", cells[0], "Open");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(m_input.key({"ctrl+a"}));
    ASSERT_TRUE(m_input.type(address));
    ASSERT_TRUE(m_input.key({"Return"}));
    ASSERT_TRUE(m_places->waitGone("active", "", "Open", kUiTime)) << m_client->errorOutput();

    dropAdditional("Image", cells[1], "Open image");
    ASSERT_FALSE(HasFailure());
    // The chooser's file name field has the keys.
    ASSERT_TRUE(m_input.type(picture));
    ASSERT_TRUE(m_input.key({"Return"}));
    ASSERT_TRUE(m_places->waitGone("active", "", "Open image", kUiTime)) << m_client->errorOutput();

    const WidgetPlace setup = dropAdditional("Carousel", cells[2], "Carousel setup");
    ASSERT_FALSE(HasFailure());
    for (int channel = 1; channel <= 3; ++channel) {
        WidgetPlace row;
        const std::string name = "Simulated device_" + std::to_string(channel);
        ASSERT_TRUE(waitInside(setup, "row", "QTreeView", name, row)) << name << "\n" << m_client->errorOutput();
        click(row, true);
        WidgetPlace chosen;
        ASSERT_TRUE(waitInside(setup, "row", "QTableView", name, chosen)) << name << " was not added";
    }
    WidgetPlace ok;
    ASSERT_TRUE(waitInside(setup, "widget", "/QPushButton", "OK", ok));
    click(ok);
    ASSERT_TRUE(m_places->waitGone("active", "", "Carousel setup", kUiTime)) << m_client->errorOutput();

    WidgetPlace save;
    ASSERT_TRUE(waitFor("widget", "saveBtn", "Save", &save)) << "the drops are edits\n" << m_client->errorOutput();
    click(save);
    ASSERT_TRUE(m_places->waitGone("widget", "saveBtn", "Save", kUiTime)) << m_client->errorOutput();
    wardex_testing::Screenshot::ofScreen(m_display.display(), "cells-setup-saved");
    EXPECT_TRUE(pages.saw("/")) << "the setup page shows the web page too";

    const std::string view = sql("select ViewGuid as v from viewinfo where DisplayName = '" + std::string(kViewName) + "'");
    ASSERT_FALSE(view.empty());
    EXPECT_EQ(sql("select u.UserName as v from userinfo u join viewgroupinfo g on g.UserGuid = u.Guid join groupinfo f "
                  "on f.ViewGroupInfoGuid = g.Guid join viewinfo w on w.GroupGuid = f.GroupGuid where w.ViewGuid = '" +
                  view + "'"),
              "admin")
        << "the view goes into the private group of the user who made it";
    const std::string items = " from viewitem where ViewInfoGuid = '" + view + "'";
    EXPECT_EQ(sql("select group_concat(ViewItemType order by ItemNumber) as v" + items),
              std::to_string(QD_WEB_VIEW_ITEM) + "," + std::to_string(QD_PICTURE_VIEW_ITEM) + "," +
                  std::to_string(QD_CAROUSEL_VIEW_ITEM) + "," + std::to_string(QD_EMPTY_VIEW_ITEM));
    auto content = [&](int number, const std::string& column) {
        return sql("select i." + column + " as v from viewiteminfo i join viewitem c on c.Guid = i.ViewItemGuid "
                   "where c.ViewInfoGuid = '" + view + "' and c.ItemNumber = " + std::to_string(number));
    };
    EXPECT_EQ(content(0, "Url"), address);
    EXPECT_EQ(content(1, "Url"), picture);
    const std::string carousel = " from carousel where ItemInfoGuid = '" + content(2, "Guid") + "'";
    EXPECT_EQ(sql("select group_concat(c.DisplayName order by k.nIndex) as v from carousel k join channel c on "
                  "c.Guid = k.ChannelGuid where k.ItemInfoGuid = '" + content(2, "Guid") + "'"),
              "Simulated device_1,Simulated device_2,Simulated device_3");
    EXPECT_EQ(sql("select group_concat(nIndex order by nIndex) as v" + carousel), "0,1,2");
    EXPECT_EQ(sql("select group_concat(distinct ShowTime) as v" + carousel), "10") << "the dialog's default";

    // A hot spot is made on the electronic map, not here: its item goes in
    // by hand.
    ASSERT_EQ(sql("select count(*) as v" + items + " and ItemNumber = 3"), "1");
    ASSERT_GE(m_database.admin().Execute(m_database.name(), "update viewitem set ViewItemType = " +
                                             std::to_string(QD_HOTSPOT_VIEW_ITEM) + " where ViewInfoGuid = '" +
                                             view + "' and ItemNumber = 3"),
              0);
    restartClient();
    if (HasFatalFailure())
        return;

    WidgetPlace tab;
    openView(kViewName, tab);
    if (HasFatalFailure())
        return;
    const std::vector<WidgetPlace> live = waitCells(geometry(m_main), 4);
    ASSERT_EQ(live.size(), 4u) << m_client->errorOutput();

    EXPECT_EQ(waitScreen("cells-live-web", 120s, [&](const QImage& s) { return middleIs(s, live[0].place, kFirstColour); }),
              "");
    EXPECT_EQ(waitScreen("cells-live-picture", 120s, [&](const QImage& s) { return quartersWrong(s, live[1].place); }),
              "");
    EXPECT_EQ(waitScreen("cells-live-hotspot", 120s, [&](const QImage& s) { return frameWrong(s, live[3].place); }), "");

    // The carousel turns through its channels in their order and back to
    // the first, ten seconds on each.
    EXPECT_EQ(waitPictures({{live[2].place, 0}}, "cells-live-carousel-1", 120s), "");
    for (int step = 1; step <= 3; ++step) {
        EXPECT_EQ(waitTurn(live[2].place, (step - 1) % 3, step % 3, "cells-live-carousel-" + std::to_string(step % 3 + 1)),
                  "")
            << "step " << step;
    }

    // A click on the page's link loads the second page in the same cell.
    click(live[0]);
    EXPECT_EQ(waitScreen("cells-live-web-link", 120s,
                         [&](const QImage& s) { return middleIs(s, live[0].place, kSecondColour); }),
              "");
    EXPECT_TRUE(pages.saw("/second"));
}

} // namespace
