// The electronic map page in the program, used as an operator uses it: a
// picture map made from the add-map menu with a picture, a camera dragged
// from the page's camera tree onto it and moved, a GIS map with a camera
// dropped on it, both saved and read back from the configuration database;
// the page built anew shows them, and in the view state a double click on
// the camera opens its live preview with the simulated device's picture.
// Screenshots of the dialogs, both views in both states and the preview
// are kept.
#include "LiveViewTest.h"

#include <Screenshot.h>
#include <TestPaths.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using wardex_testing::WidgetPlace;

namespace {

const int kChannels = 2;
const char* const kCamera1 = "Simulated device_1";
const char* const kCamera2 = "Simulated device_2";

class ClientEMapTest : public LiveViewTest {
protected:
    void SetUp() override
    {
        m_pictures = testing_support::workDir() + "/emap-pictures-" + std::to_string(getpid());
        mkdir(m_pictures.c_str(), 0755);
        // The server host's map pictures in a folder of their own, away
        // from the page the programs share.
        startWorld(kChannels, {"--pictures", m_pictures}, Road::ThroughServer);
    }

    std::string sql(const std::string& statement) { return m_database.scalar(statement, "v"); }

    // A picture a person would recognise on the map: green ground and a
    // grey road across it.
    std::string writePicture()
    {
        const std::string path = m_pictures + "/yard plan.png";
        QImage picture(640, 400, QImage::Format_RGB32);
        picture.fill(QColor(90, 150, 80));
        QPainter painter(&picture);
        painter.fillRect(0, 170, 640, 60, QColor(150, 150, 150));
        painter.end();
        picture.save(QString::fromStdString(path));
        return path;
    }

    void clickWidget(const std::string& name, const std::string& text = std::string())
    {
        WidgetPlace place;
        ASSERT_TRUE(waitFor("widget", name, text, &place)) << name << " " << text << "\n" << m_client->errorOutput();
        click(place);
    }
    void typeInto(const std::string& field, const std::string& text)
    {
        clickWidget(field);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_input.key({"ctrl+a"}));
        ASSERT_TRUE(m_input.type(text));
    }
    // A result box of the page, answered with its button.
    void acknowledge(const std::string& text)
    {
        const size_t before = m_shownBoxes;
        const auto until = std::chrono::steady_clock::now() + kUiTime;
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() < until) {
            const std::vector<std::string> boxes = m_client->messageBoxes();
            for (size_t i = before; i < boxes.size() && !shown; ++i)
                shown = boxes[i] == "\t" + text;
            m_shownBoxes = boxes.size();
            if (!shown)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(shown) << text << "\n" << m_client->errorOutput();
        screenshot("emap-saved-box");
        clickWidget("", "OK");
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_places->waitGone("widget", "", "OK", kUiTime));
    }
    void newMap(const std::string& entry)
    {
        clickWidget("addNewMapBtn");
        if (HasFatalFailure())
            return;
        WidgetPlace item;
        ASSERT_TRUE(waitFor("item", "newMapMenu", entry, &item)) << m_client->errorOutput();
        click(item);
    }
    // Save, its result box answered, and the saved map's GUID after its
    // type was checked.
    std::string saveAndFind(const std::string& map, int type)
    {
        clickWidget("saveBtn", "Save");
        if (HasFatalFailure())
            return {};
        acknowledge("Save to database successfully.");
        if (HasFatalFailure())
            return {};
        const std::string guid = sql("select MapGuid as v from mapinfo where MapName = '" + map + "'");
        EXPECT_FALSE(guid.empty()) << map << " was not saved";
        EXPECT_EQ(std::to_string(type), sql("select MapType as v from mapinfo where MapGuid = '" + guid + "'"));
        return guid;
    }
    std::string channelGuid(const std::string& name)
    {
        return sql("select Guid as v from channel where DisplayName = '" + name + "'");
    }
    WidgetPlace shifted(WidgetPlace place, int dx, int dy)
    {
        place.place.x += dx;
        place.place.y += dy;
        return place;
    }
    void screenshot(const std::string& name) { wardex_testing::Screenshot::ofScreen(m_display.display(), name); }
    // Waits until the screen around (x, y) shows colour (some pixel of a
    // 5 x 5 square: the page's graticule lines are thin), or with near
    // false until its middle does not.
    bool waitColour(int x, int y, const QColor& colour, bool near)
    {
        auto close = [&](const QColor& seen) {
            return std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green()) +
                       std::abs(seen.blue() - colour.blue()) < 24;
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            const std::string path =
                wardex_testing::Screenshot::ofArea(m_display.display(), {x - 2, y - 2, 5, 5}, "emap-probe");
            const QImage area(QString::fromStdString(path));
            bool any = false;
            for (int py = 0; py < area.height(); ++py) {
                for (int px = 0; px < area.width(); ++px)
                    any = any || close(area.pixelColor(px, py));
            }
            if (!area.isNull() && (near ? any : !close(area.pixelColor(2, 2))))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    std::string m_pictures;
    size_t m_shownBoxes = 0;
};

TEST_F(ClientEMapTest, MapsMadeOnThePageAreSavedShownAgainAndTheirCameraPreviewed)
{
    clickWidget("eMapBtn");
    ASSERT_TRUE(waitFor("tab", "", "Electronic Map")) << m_client->errorOutput();
    clickWidget("mapEditBtn");
    if (HasFatalFailure())
        return;

    // A picture map with a picture.
    newMap("Customized map");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor("window", "addCustomizedMapDlg")) << m_client->errorOutput();
    typeInto("mapNameEdit", "Yard");
    typeInto("mapImageEdit", writePicture());
    screenshot("emap-add-picture-map-dialog");
    clickWidget("addMapAddBtn");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor("row", "eMapTreeView", "Yard")) << m_client->errorOutput();
    WidgetPlace mapView;
    ASSERT_TRUE(waitFor("widget", "myGraphicsView", "", &mapView)) << m_client->errorOutput();

    // A camera dragged onto it, then moved.
    WidgetPlace camera;
    ASSERT_TRUE(waitFor("row", "cameraTree", kCamera1, &camera)) << m_client->errorOutput();
    drag(camera, mapView);
    WidgetPlace item;
    ASSERT_TRUE(waitFor("gitem", "myGraphicsView", kCamera1, &item)) << "the drop made no item\n"
                                                                       << m_client->errorOutput();
    const int dropX = item.centreX();
    WidgetPlace itemIcon = item;
    itemIcon.place.width = 24; // the icon, left of the name
    itemIcon.place.x = item.place.x + 1;
    drag(itemIcon, shifted(itemIcon, 160, 90));
    ASSERT_TRUE(m_places->waitGone("gitem", "myGraphicsView", "", kUiTime) ||
                waitFor("gitem", "myGraphicsView", kCamera1, &item));
    ASSERT_TRUE(waitFor("gitem", "myGraphicsView", kCamera1, &item));
    EXPECT_GT(item.centreX(), dropX + 100) << "the camera moved with the pointer";
    screenshot("emap-picture-edit");
    const std::string yard = saveAndFind("Yard", 1);
    ASSERT_FALSE(yard.empty() || HasFatalFailure());
    const std::string onYard = " from mapitemparam where MapInfoGuid = '" + yard + "'";
    EXPECT_EQ(channelGuid(kCamera1), sql("select MapItemGuid as v" + onYard));
    const double x = std::stod(sql("select MapItemPos_X as v" + onYard));
    const double y = std::stod(sql("select MapItemPos_Y as v" + onYard));
    EXPECT_GT(x, 100) << "moved right of the centre";
    EXPECT_GT(y, 50) << "and down";

    // A GIS map, with a camera dropped on its middle.
    newMap("Gis map");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor("window", "addGisMapDlg")) << m_client->errorOutput();
    typeInto("mapNameEdit", "Harbour");
    screenshot("emap-add-gis-map-dialog");
    clickWidget("addMapAddBtn");
    if (HasFatalFailure())
        return;
    WidgetPlace web;
    ASSERT_TRUE(waitFor("widget", "gisWebView", "", &web)) << m_client->errorOutput();
    // The page's own ground shows once it has loaded; the camera's marker
    // lies on the middle once the drop has landed, its name's box right of
    // it (the middle itself is on the centre's meridian line). A drop the
    // page missed is dragged once more.
    const QColor ground(0xdf, 0xe8, 0xec);
    ASSERT_TRUE(waitColour(web.place.x + 40, web.place.y + web.place.height - 40, ground, true))
        << "the map page did not load\n" << m_client->errorOutput();
    ASSERT_TRUE(waitFor("row", "cameraTree", kCamera2, &camera));
    bool marked = false;
    for (int attempt = 0; attempt < 2 && !marked; ++attempt) {
        drag(camera, web);
        marked = waitColour(web.centreX() + 20, web.centreY(), ground, false);
    }
    ASSERT_TRUE(marked) << "no marker where the camera fell";
    screenshot("emap-gis-edit");
    const std::string harbour = saveAndFind("Harbour", 2);
    ASSERT_FALSE(harbour.empty() || HasFatalFailure());
    EXPECT_EQ("15", sql("select Gis_Zoom as v from mapinfo where MapGuid = '" + harbour + "'"));
    const std::string onHarbour = " from mapitemparam where MapInfoGuid = '" + harbour + "'";
    EXPECT_EQ(channelGuid(kCamera2), sql("select MapItemGuid as v" + onHarbour));
    // The middle of the web view is the map's centre, within a few pixels
    // at zoom 15 (about 5 m a pixel).
    EXPECT_NEAR(113.275, std::stod(sql("select MapItemPos_X as v" + onHarbour)), 0.0005);
    EXPECT_NEAR(23.117, std::stod(sql("select MapItemPos_Y as v" + onHarbour)), 0.0005);

    // The page built anew, in the view state, shows both maps.
    WidgetPlace tab;
    ASSERT_TRUE(waitFor("tab", "", "Electronic Map", &tab));
    WidgetPlace close;
    for (const WidgetPlace& button : m_places->find("widget", "closeTabBtn")) {
        if (tab.holds(button.centreX(), button.centreY()))
            close = button;
    }
    ASSERT_FALSE(close.kind.empty()) << "no close button on the map's tab";
    click(close);
    ASSERT_TRUE(m_places->waitGone("tab", "", "Electronic Map", kUiTime));
    // The window stays on the map's tab type: the live view first.
    clickWidget("liveViewBtn");
    clickWidget("eMapBtn");
    ASSERT_TRUE(waitFor("tab", "", "Electronic Map"));
    WidgetPlace row;
    ASSERT_TRUE(waitFor("row", "eMapTreeView", "Harbour", &row)) << m_client->errorOutput();
    click(row);
    ASSERT_TRUE(waitFor("widget", "gisWebView", "", &web));
    ASSERT_TRUE(waitColour(web.centreX(), web.centreY(), ground, false)) << "the saved camera's marker";
    screenshot("emap-gis-view");
    ASSERT_TRUE(waitFor("row", "eMapTreeView", "Yard", &row));
    click(row);
    ASSERT_TRUE(waitFor("gitem", "myGraphicsView", kCamera1, &item)) << m_client->errorOutput();
    screenshot("emap-picture-view");

    itemIcon = item;
    itemIcon.place.width = 24;
    itemIcon.place.x = item.place.x + 1;
    click(itemIcon, true);
    WidgetPlace preview;
    ASSERT_TRUE(waitFor("window", "eMapPreview", "", &preview)) << m_client->errorOutput();
    const std::string wrong = waitPictures({{preview.place, 0}}, "emap-preview");
    EXPECT_TRUE(wrong.empty()) << wrong << "\n" << m_client->errorOutput();

    wardex_testing::LogSecrets secrets;
    expectNoSecretInLogs(secrets);
}

} // namespace
