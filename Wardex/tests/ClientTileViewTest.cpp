// What a live tile shows of its channel's picture when the operator zooms
// and pans it with the mouse: "Digital Zoom" from the tile's menu, the wheel
// over the tile, a drag across it. The channel's clip has its big white
// number, outlined in black, in the middle of a flat colour, so the white
// pixels of a screenshot tell how much of the number is shown and where.
// A fisheye channel's tile in each layout of its menu's "Fisheye mode":
// a click frames a view, a drag turns the view under the pointer alone, the
// wheel and the tool bar's PTZ ring the framed view alone.
#include "LiveViewTest.h"

#include <Screenshot.h>

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

using wardex_testing::Screenshot;
using wardex_testing::WidgetPlace;
using wardex_testing::WindowGeometry;

namespace {

using namespace std::chrono_literals;

const char* const kDefaultView = "Simulated device";

// The white of the number in the middle rows of a tile: rows clear of the
// title bar above and of the moving frame counter below, columns clear of
// the cell's border.
struct WhiteShare {
    double share = 0;    // of the band's pixels
    double centreX = -1; // mean column of the white pixels, from the cell's left
};

WhiteShare whiteIn(const QImage& screen, const WindowGeometry& cell)
{
    WhiteShare result;
    long white = 0;
    long all = 0;
    double columns = 0;
    for (int y = cell.y + cell.height * 30 / 100; y < cell.y + cell.height * 70 / 100; ++y) {
        for (int x = cell.x + cell.width * 5 / 100; x < cell.x + cell.width * 95 / 100; ++x) {
            if (!screen.valid(x, y))
                continue;
            const QRgb pixel = screen.pixel(x, y);
            ++all;
            if (qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200) {
                ++white;
                columns += x - cell.x;
            }
        }
    }
    if (all > 0)
        result.share = double(white) / all;
    if (white > 0)
        result.centreX = columns / white;
    return result;
}

std::string describe(const WhiteShare& seen)
{
    std::ostringstream text;
    text << "white " << seen.share * 100 << " % centred at x " << seen.centreX;
    return text.str();
}

class ClientTileViewTest : public LiveViewTest {
protected:
    void SetUp() override { startWorld(1, {}, Road::ThroughServer); }

    // The white in the cell on a fresh screenshot kept as name, once two
    // screenshots a second apart agree: the player draws a changed part a
    // frame or two later.
    WhiteShare settledWhite(const WindowGeometry& cell, const std::string& name)
    {
        WhiteShare last{-1, -1};
        for (int shot = 0; shot < 20; ++shot) {
            std::this_thread::sleep_for(1s);
            const QImage screen(QString::fromStdString(Screenshot::ofScreen(m_display.display(), name)));
            if (screen.isNull())
                continue;
            const WhiteShare now = whiteIn(screen, cell);
            if (std::abs(now.share - last.share) < 0.01 && std::abs(now.centreX - last.centreX) < 3)
                return now;
            last = now;
        }
        return last;
    }

    // Rolls the wheel up over the middle of place, one notch a click.
    void wheelUp(const WidgetPlace& place, int notches)
    {
        for (int notch = 0; notch < notches; ++notch)
            clickWith(place, 4);
    }
};

TEST_F(ClientTileViewTest, TheWheelZoomsIntoTheMiddleOfTheChannelAndADragPansIt)
{
    WidgetPlace tab;
    openView(kDefaultView, tab);
    if (HasFatalFailure())
        return;
    const std::vector<WidgetPlace> cells = waitCells(geometry(m_main), 4);
    ASSERT_EQ(cells.size(), 4u) << m_client->errorOutput();
    const WidgetPlace& cell = cells[0];
    std::string wrong = waitPictures({{cell.place, 0}}, "tile-unzoomed");
    ASSERT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();
    const WhiteShare plain = settledWhite(cell.place, "tile-unzoomed");
    // The whole picture: the number's white is a small part of the band.
    ASSERT_GT(plain.share, 0.01) << describe(plain);
    ASSERT_LT(plain.share, 0.25) << describe(plain);

    chooseFromTileMenu(cell, "Digital Zoom");
    if (HasFatalFailure())
        return;
    // Twice from the menu, then 1.25 times a notch: about 3.9 times.
    wheelUp(cell, 3);
    if (HasFatalFailure())
        return;
    const WhiteShare zoomed = settledWhite(cell.place, "tile-zoomed");
    EXPECT_GT(zoomed.share, plain.share * 3) << "plain " << describe(plain) << ", zoomed " << describe(zoomed);

    // The pointer drags the picture along: a quarter of the tile to the
    // right shows more of the picture's left, so the number moves right.
    WidgetPlace from = cell;
    from.place.x -= cell.place.width / 8;
    WidgetPlace to = from;
    to.place.x += cell.place.width / 4;
    drag(from, to);
    if (HasFatalFailure())
        return;
    const WhiteShare panned = settledWhite(cell.place, "tile-zoomed-panned");
    EXPECT_GT(panned.centreX, zoomed.centreX + cell.place.width / 10.0)
        << "zoomed " << describe(zoomed) << ", panned " << describe(panned) << "\n"
        << m_client->errorOutput();
    EXPECT_GT(panned.share, 0.01) << describe(panned);
}

// The share of the pixels of area that differ clearly between two screenshots.
double changedShare(const QImage& before, const QImage& after, const WindowGeometry& area)
{
    long changed = 0;
    long all = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            if (!before.valid(x, y) || !after.valid(x, y))
                continue;
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            ++all;
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 60)
                ++changed;
        }
    }
    return all > 0 ? double(changed) / all : 0;
}

// The device's one channel is a fisheye camera.
class ClientFisheyeTileTest : public LiveViewTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!worldReady())
            return;
        ASSERT_TRUE(m_device.Start({"--port", "0", "--channels", "1", "--fisheye-device", "1", "--clips",
                                    live_view::clipsDir()}))
            << m_device.Output();
        wardex_testing::ServerOptions options;
        options.extraArgs = {"--device-channels", "1", "--fisheye-device", "1"};
        ASSERT_TRUE(m_server.Start(m_database, m_device.Port(), options)) << m_server.Output();
        ASSERT_TRUE(m_client->useServer("127.0.0.1:" + std::to_string(m_server.Port())));
        driveDialogs();
        watchPlaces();
        logIn();
    }

    void chooseFisheyeMode(const WidgetPlace& tile, const std::string& entry)
    {
        clickWith(tile, 3);
        WidgetPlace item;
        ASSERT_TRUE(waitFor("item", kTileMenu, "Fisheye mode", &item)) << m_client->errorOutput();
        clickWith(item, 1);
        ASSERT_TRUE(waitFor("item", "QMenu", entry, &item)) << entry << "\n" << m_client->errorOutput();
        clickWith(item, 1);
        ASSERT_TRUE(m_places->waitGone("item", "QMenu", entry, kUiTime));
    }

    // The seeded view opened and its first cell, the fisheye channel, playing.
    void openFirstCell(WidgetPlace& cell)
    {
        WidgetPlace tab;
        openView(kDefaultView, tab);
        if (HasFatalFailure())
            return;
        const std::vector<WidgetPlace> cells = waitCells(geometry(m_main), 4);
        ASSERT_EQ(cells.size(), 4u) << m_client->errorOutput();
        cell = cells[0];
        ASSERT_TRUE(waitFor("widget", "videoWndTitleBar/QLabel", "Real")) << m_client->errorOutput();
    }

    // A screenshot of the screen a few frames after a change.
    QImage settledScreen(const std::string& name)
    {
        std::this_thread::sleep_for(2s);
        return QImage(QString::fromStdString(Screenshot::ofScreen(m_display.display(), name)));
    }
    // The screen once more than share of the area differs from before (a
    // slow build lays a new mode out late), or the last shot after a minute.
    QImage changedScreen(const QImage& before, const WindowGeometry& area, double share, const std::string& name)
    {
        const auto until = std::chrono::steady_clock::now() + 60s;
        QImage shown;
        do {
            shown = QImage(QString::fromStdString(Screenshot::ofScreen(m_display.display(), name)));
            if (!shown.isNull() && changedShare(before, shown, area) > share)
                return shown;
            std::this_thread::sleep_for(250ms);
        } while (std::chrono::steady_clock::now() < until);
        return shown;
    }
};

TEST_F(ClientFisheyeTileTest, EachModeShowsItsViewsAndADragSteersOnlyTheViewUnderThePointer)
{
    WidgetPlace cell;
    openFirstCell(cell);
    if (HasFatalFailure())
        return;

    const struct {
        const char* entry;
        const char* shot;
    } modes[] = {{"Single screen expansion", "fisheye-mode-1"},
                 {"Double screen expansion", "fisheye-mode-2"},
                 {"Panoramic single screen expansion", "fisheye-mode-4"},
                 {"Wall mounted", "fisheye-mode-7"},
                 {"Fisheye", "fisheye-mode-0"},
                 {"Four screen expansion", "fisheye-mode-3"}};
    // The fisheye clip's picture is one flat colour with a numeral: a lens
    // laid out anew moves only the numeral and the lens's rim, a few
    // hundredths of the cell (0.048 the least seen, single to double).
    const double modeChange = 0.03;
    QImage previous = settledScreen("fisheye-first");
    for (const auto& mode : modes) {
        chooseFisheyeMode(cell, mode.entry);
        if (HasFatalFailure())
            return;
        const QImage shown = changedScreen(previous, cell.place, modeChange, mode.shot);
        ASSERT_FALSE(shown.isNull());
        // Each mode lays the lens out anew.
        EXPECT_GT(changedShare(previous, shown, cell.place), modeChange) << mode.entry;
        previous = shown;
    }

    // Four views: the one under a click is framed, a drag in another one
    // turns that one alone.
    const WindowGeometry& c = cell.place;
    WidgetPlace topLeft = cell;
    topLeft.place = {c.x + c.width / 8, c.y + c.height / 8, c.width / 4, c.height / 4};
    clickWith(topLeft, 1);
    const QImage framed = settledScreen("fisheye-mode-3-top-left-selected");
    ASSERT_FALSE(framed.isNull());
    WidgetPlace from = cell;
    from.place = {c.x + c.width * 5 / 8, c.y + c.height * 5 / 8, 0, 0};
    WidgetPlace to = from;
    to.place.x += c.width / 6;
    drag(from, to);
    if (HasFatalFailure())
        return;
    const QImage steered = settledScreen("fisheye-mode-3-bottom-right-dragged");
    ASSERT_FALSE(steered.isNull());
    const int halfW = c.width / 2;
    const int halfH = c.height / 2;
    // Quadrants a few pixels inside their edges, clear of the frame.
    const WindowGeometry quadrants[] = {{c.x + 6, c.y + 20, halfW - 12, halfH - 26},
                                        {c.x + halfW + 6, c.y + 20, halfW - 12, halfH - 26},
                                        {c.x + 6, c.y + halfH + 6, halfW - 12, halfH - 12},
                                        {c.x + halfW + 6, c.y + halfH + 6, halfW - 12, halfH - 12}};
    std::ostringstream shares;
    double changed[4];
    for (int view = 0; view < 4; ++view) {
        changed[view] = changedShare(framed, steered, quadrants[view]);
        shares << " " << changed[view];
    }
    // A sixth of the tile turns a view by some degrees: a few per cent
    // of its pixels change, against a fraction of one per cent (the frame
    // counter) elsewhere.
    EXPECT_GT(changed[3], 0.03) << shares.str();
    for (int view = 0; view < 3; ++view)
        EXPECT_LT(changed[view], changed[3] / 3) << "view " << view << ":" << shares.str();
}

// Pure blue pixels, the frame's colour, in each quarter of the tile's
// picture (under the title bar), leaving out a band along the lines between
// the quarters where two frames would meet: a framed view shows its outer
// lines only.
struct BlueQuarters {
    long count[4] = {0, 0, 0, 0};
};

BlueQuarters blueIn(const QImage& screen, const WindowGeometry& cell)
{
    BlueQuarters result;
    const int top = cell.y + 15;
    const int midX = cell.x + cell.width / 2;
    const int midY = top + (cell.height - 15) / 2;
    for (int y = top; y < cell.y + cell.height; ++y) {
        for (int x = cell.x; x < cell.x + cell.width; ++x) {
            if (std::abs(x - midX) < 6 || std::abs(y - midY) < 6 || !screen.valid(x, y))
                continue;
            const QRgb pixel = screen.pixel(x, y);
            if (qRed(pixel) < 40 && qGreen(pixel) < 40 && qBlue(pixel) > 215)
                ++result.count[(x < midX ? 0 : 1) + (y < midY ? 0 : 2)];
        }
    }
    return result;
}

std::string describe(const BlueQuarters& blue)
{
    std::ostringstream text;
    text << "blue pixels by view: " << blue.count[0] << " " << blue.count[1] << " " << blue.count[2] << " "
         << blue.count[3];
    return text.str();
}

TEST_F(ClientFisheyeTileTest, TheWheelAndThePtzRingTurnOnlyTheFramedViewOfFour)
{
    WidgetPlace cell;
    openFirstCell(cell);
    if (HasFatalFailure())
        return;
    chooseFisheyeMode(cell, "Four screen expansion");
    if (HasFatalFailure())
        return;
    const WindowGeometry& c = cell.place;
    const int halfW = c.width / 2;
    const int halfH = c.height / 2;
    const WindowGeometry quadrants[] = {{c.x + 6, c.y + 20, halfW - 12, halfH - 26},
                                        {c.x + halfW + 6, c.y + 20, halfW - 12, halfH - 26},
                                        {c.x + 6, c.y + halfH + 6, halfW - 12, halfH - 12},
                                        {c.x + halfW + 6, c.y + halfH + 6, halfW - 12, halfH - 12}};
    WidgetPlace topLeft = cell;
    topLeft.place = {c.x + c.width / 8, c.y + c.height / 8, c.width / 4, c.height / 4};
    WidgetPlace bottomRight = cell;
    bottomRight.place = {c.x + c.width * 5 / 8, c.y + c.height * 5 / 8, c.width / 4, c.height / 4};
    const QImage plain = settledScreen("fisheye-four-views");
    ASSERT_FALSE(plain.isNull());
    const BlueQuarters unframed = blueIn(plain, c);

    // Only the view a click selects wears the frame: its outer lines, about
    // half the tile's width and height of blue.
    const long outline = (halfW + halfH) / 2;
    auto selectAndCheckFrame = [&](const WidgetPlace& at, int selected, const std::string& shot) {
        clickWith(at, 1);
        const QImage framed = settledScreen(shot);
        EXPECT_FALSE(framed.isNull());
        const BlueQuarters blue = blueIn(framed, c);
        std::printf("%s: %s (unframed %s)\n", shot.c_str(), describe(blue).c_str(), describe(unframed).c_str());
        for (int view = 0; view < 4; ++view) {
            if (view == selected)
                EXPECT_GT(blue.count[view], unframed.count[view] + outline) << shot << ": " << describe(blue);
            else
                EXPECT_LT(blue.count[view], unframed.count[view] + 20)
                    << shot << ", view " << view << ": " << describe(blue);
        }
        return framed;
    };
    // The share of each view's pixels changed from before to after; only
    // steered moves clearly. The clip's frame counter, seen in one view,
    // changes up to about 2 % of that view between any two screenshots.
    auto expectOnlyChanged = [&](const QImage& before, const QImage& after, int steered, const char* how) {
        ASSERT_FALSE(after.isNull());
        double changed[4];
        std::ostringstream shares;
        for (int view = 0; view < 4; ++view) {
            changed[view] = changedShare(before, after, quadrants[view]);
            shares << " " << changed[view];
        }
        std::printf("%s, changed share by view:%s\n", how, shares.str().c_str());
        EXPECT_GT(changed[steered], 0.04) << how << ":" << shares.str();
        for (int view = 0; view < 4; ++view) {
            if (view != steered)
                EXPECT_LT(changed[view], changed[steered] / 2) << how << ", view " << view << ":" << shares.str();
        }
    };

    // Three notches of the wheel narrow the selected bottom-right view
    // alone.
    const QImage bottomRightFramed = selectAndCheckFrame(bottomRight, 3, "fisheye-bottom-right-framed");
    for (int notch = 0; notch < 3; ++notch)
        clickWith(bottomRight, 4);
    expectOnlyChanged(bottomRightFramed, settledScreen("fisheye-bottom-right-wheeled"), 3, "wheel");

    // The tool bar's PTZ ring: twenty clicks on its right button (2.5° a
    // click) turn the selected top-left view alone.
    const QImage topLeftFramed = selectAndCheckFrame(topLeft, 0, "fisheye-top-left-framed");
    WidgetPlace ptz;
    ASSERT_TRUE(waitFor("widget", "ptzBtn", "", &ptz));
    click(ptz);
    WidgetPlace ring;
    ASSERT_TRUE(waitFor("widget", "ptzRing", "", &ring)) << m_client->errorOutput();
    WidgetPlace right = ring;
    right.place = {ring.centreX() + ring.place.width * 37 / 100, ring.centreY(), 0, 0};
    for (int step = 0; step < 20; ++step)
        clickWith(right, 1);
    ASSERT_TRUE(m_input.key({"Escape"}));
    ASSERT_TRUE(m_places->waitGone("widget", "ptzRing", "", kUiTime));
    const QImage steered = settledScreen("fisheye-top-left-ptz-ring");
    expectOnlyChanged(topLeftFramed, steered, 0, "PTZ ring");
    EXPECT_GT(blueIn(steered, c).count[0], unframed.count[0] + outline) << "the frame stays on the steered view";
}

} // namespace
