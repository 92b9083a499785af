// What a live tile shows of its channel's picture when the operator zooms
// and pans it with the mouse: "Digital Zoom" from the tile's menu, the wheel
// over the tile, a drag across it. The channel's clip has its big white
// number, outlined in black, in the middle of a flat colour, so the white
// pixels of a screenshot tell how much of the number is shown and where.
#include "LiveViewTest.h"

#include <Screenshot.h>

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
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

} // namespace
