// Record lists (times, types, modes, names) and play positions into one
// paint of the recorder time line and of the file list's cards: no crash,
// and a window row or a card paints nothing outside its own rectangle.
#include "../yqplayview/FuzzInput.h"

#include <ChannelDataDrawer.h>
#include <NvrRecordDelegate.h>
#include <NvrTimeline.h>
#include <RecordListModel.h>

#include <FakeRecorderGrid.h>
#include <PlayView.h>
#include <VideoWndInfo.h>

#include <QdRecordElementParam.h>
#include <RecordMgr.h>
#include <YqLogic.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using fuzz_input::check;
using fuzz_input::FuzzInput;

namespace {

constexpr int kChannels = 16;
constexpr QRgb kCanary = 0xff13579b;

struct World {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<PlayView> view;
    std::unique_ptr<NvrTimeline> timeline;
    std::unique_ptr<QWidget> listParent;
    // A child of listParent, which deletes it.
    NvrRecordDelegate* delegate = nullptr;

    World()
    {
        static int argc = 1;
        static char name[] = "fuzzer";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        view = fakeRecorderGrid();
        timeline = std::make_unique<NvrTimeline>();
        timeline->resize(1320, NvrTimeline::kHeight);
        timeline->show();
        timeline->init(YQ::PlayBackTab, YQ::NormalState, view.get());
        timeline->setWndCount(16);
        listParent = std::make_unique<QWidget>();
        delegate = new NvrRecordDelegate(listParent.get());
    }
};

World& world()
{
    // Kept to the end of the process: Qt takes its application and widgets
    // down in no order that static destruction could keep.
    static World* w = new World;
    return *w;
}

__tagQdRecordElementParam piece(FuzzInput& in, const std::string& guid)
{
    __tagQdRecordElementParam e;
    qd::zeroFill(e);
    qd::writeText(e.ChannelGuid, guid);
    e.StartTime = in.take<uint32_t>();
    e.StopTime = in.take<uint32_t>();
    e.RecordType = static_cast<__enumQdRecordType>(in.take<uint8_t>() % 7);
    e.RecordMode = static_cast<__enumQdRecordMode>(in.take<uint8_t>() % 5);
    return e;
}

// Only canary pixels outside area.
bool clean(const QImage& image, const QRect& area)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!area.contains(x, y) && image.pixel(x, y) != kCanary)
                return false;
        }
    }
    return true;
}

} // namespace

// The font library keeps caches made on first use for the life of the
// process; leaks are looked for in everything else.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& w = world();
    FuzzInput in(data, size);
    RecordMgr* records = yqRecordMgr(w.view.get());

    // The day and scale shown, the rows and the play positions.
    const int dayShift = in.take<int8_t>();
    w.timeline->setDateTime(QDateTime(QDate(2024, 1, 2).addDays(dayShift), QTime(0, 0)));
    w.timeline->setMinTickMarksType(static_cast<NvrTimeline::MinTickMarksType>(in.take<uint8_t>() % 6));
    w.timeline->setXOffset(in.take<int32_t>());
    w.timeline->setSelectedWndIndex(in.take<uint8_t>() % 16);
    for (int cell = 0; cell < kChannels; ++cell) {
        YQ::_VIDEO_WND_INFO* info = w.view->getVideoWndInfo(cell);
        if (info == nullptr)
            continue;
        info->playing = in.take<uint8_t>() & 1;
        info->playTime = in.take<int32_t>();
    }

    // Pieces of a few channels, stored as search results are.
    const int lists = in.take<uint8_t>() % 4;
    std::vector<QdRecordElementParam> cards;
    for (int list = 0; list < lists; ++list) {
        const std::string guid = "ch-" + std::to_string(in.take<uint8_t>() % kChannels);
        std::vector<__tagQdRecordElementParam> elements(in.take<uint8_t>() % 24);
        for (auto& e : elements)
            e = piece(in, guid);
        __tagQdRecordParam result;
        qd::zeroFill(result);
        qd::writeText(result.ChannelGuid, guid);
        result.count = static_cast<int32_t>(elements.size());
        result.elements = elements.data();
        searchRecordResultCallback(&result, records);
        for (const auto& e : elements) {
            QdRecordElementParam card(e);
            in.bytes(card.name, sizeof(card.name));
            cards.push_back(card);
        }
    }
    QCoreApplication::processEvents();

    // Each window row alone: nothing outside its rectangle.
    QImage image(1320, NvrTimeline::kHeight, QImage::Format_RGB32);
    for (int row = 2; row <= 5; ++row) {
        ChannelDataDrawer drawer;
        drawer.setRowIndex(row);
        drawer.setRect(QRect(0, 24 * row - 12, 1320, 24));
        image.fill(kCanary);
        {
            QPainter painter(&image);
            drawer.draw(w.timeline.get(), &painter);
        }
        check(clean(image, drawer.rect()));
    }
    // The whole widget once.
    w.timeline->render(&image);

    // The cards, each in its own cell.
    RecordListModel model;
    model.setRecords(cards);
    QImage card(260, 90, QImage::Format_RGB32);
    const QRect cell(10, 10, 235, 70);
    for (int row = 0; row < model.rowCount(); ++row) {
        card.fill(kCanary);
        QStyleOptionViewItem option;
        option.rect = cell;
        option.state = (row & 1) ? QStyle::State_Selected : QStyle::State_None;
        {
            QPainter painter(&card);
            w.delegate->paint(&painter, option, model.index(row, 1));
        }
        check(clean(card, cell));
    }
    return 0;
}
