// Shows one window per widget group on the display in force and saves a
// screenshot of each into the folder given as the first argument. Run by the
// Xvfb test; the pictures are for people to look at, not baselines.
#include "Calendar.h"
#include "CalendarPicker.h"
#include "Expander.h"
#include "MessageDecorator.h"
#include "PanelcraftTestSupport.h"
#include "RingControlButton.h"
#include "TabWidget.h"
#include "TimeLine.h"
#include "ToolBox.h"
#include "ToolBoxItem.h"
#include "TwoCalendarPicker.h"
#include "ZoomButton.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <memory>

using namespace panelcraft_test;

namespace {

// Style sheet for the whole application. The ids match object names, so "shotWindow" must stay the
// same as in window(), and the qproperty- entries set Qt properties of TimeLine. Labels in a
// QTabWidget turn dark because the longer selector wins over the plain QLabel rule.
const char* const kStyle =
    "QWidget#shotWindow { background: rgb(36, 40, 44); }"
    "QLabel { color: rgb(220, 220, 220); }"
    "QPushButton[buttonType=\"typeToolBtn\"], QPushButton[buttonType=\"typeIconBtn\"] {"
    " border: none; background: transparent; }"
    "QPushButton#closeTabBtn, QPushButton#closeBtn { image: url(:/Resources/close-tab.png); }"
    "QPushButton#independentBtn { image: url(:/Resources/independent-window.png); }"
    "QPushButton#addNewTabBtn { image: url(:/Resources/toolbox-add.png); }"
    "QPushButton#leftQuickBtn { image: url(:/Resources/quickbtn-left.png); }"
    "QPushButton#rightQuickBtn { image: url(:/Resources/quickbtn-right.png); }"
    "QPushButton#leftArrowBtn { border: none; image: url(:/Resources/left_btn.png); }"
    "QPushButton#rightArrowBtn { border: none; image: url(:/Resources/right_btn.png); }"
    "QPushButton#searchBtn { border: none; image: url(:/Resources/toolbox-search.png); }"
    "QPushButton#addBtn { border: none; image: url(:/Resources/toolbox-add.png); }"
    "QPushButton#headerLabel { text-align: left; padding-left: 8px; color: white;"
    " background: rgb(58, 62, 66); border: 1px solid rgb(30, 30, 30); }"
    "QPushButton#headerLabel:checked { background: rgb(70, 110, 150); }"
    "TimeLine { qproperty-bkColor: rgb(30, 33, 36); qproperty-tickMaskColor: rgb(180, 180, 180);"
    " qproperty-dataGrooveBkColor: rgb(70, 70, 70); qproperty-semitransparentLayerColor: rgba(0, 0, 0, 140);"
    " qproperty-handleTimePanelBkColor: rgb(50, 50, 50);"
    " qproperty-handleTimePanelForegroundColor: rgb(240, 240, 240); }"
    "TimeLine QLabel { color: rgb(240, 240, 240); font-size: 11px; background: rgb(30, 33, 36); }"
    "Calendar, Calendar QTableWidget, Calendar QHeaderView::section { font-size: 11px; }"
    "QTabWidget QLabel { color: rgb(40, 40, 40); }";

// Recordings around the middle: the current channel in bands of each kind,
// other channels filling its gaps.
void fillRecordings(FakeDataSource& source, const QDateTime& middle)
{
    // The answer is called long after this function has returned, so the lambda keeps its own copy
    // of t0.
    const qint64 t0 = middle.toSecsSinceEpoch();
    source.answer = [t0](unsigned int second, bool currentOnly) {
        // The cast to a signed type comes first, so that times before the middle give negative
        // minutes and do not wrap round.
        const qint64 minute = (static_cast<qint64>(second) - t0) / 60;
        // The pattern repeats every 40 minutes. C++ keeps the sign of a remainder, so 40 is added
        // and the remainder taken again: minute -5 gives -5, then 35.
        const qint64 band = ((minute % 40) + 40) % 40;
        if (currentOnly) {
            if (band < 8)
                return RecordAnswer{1, 1};
            if (band < 16)
                return RecordAnswer{2, 1};
            if (band < 20)
                return RecordAnswer{5, 1};
            if (band < 24)
                return RecordAnswer{1, 2};
            return RecordAnswer{};
        }
        // The current channel is empty from minute 24 on; the others fill 24 to 33, and 34 to 39
        // stay without recordings.
        return band < 34 ? RecordAnswer{2, 1} : RecordAnswer{};
    };
}

// The caller owns the window and, through Qt's parent link, the widgets laid out in it. The object
// name ties it to the background rule in kStyle.
QWidget* window(const char* title)
{
    auto* w = new QWidget;
    w->setObjectName("shotWindow");
    w->setWindowTitle(QString::fromLatin1(title));
    w->setAttribute(Qt::WA_StyledBackground, true);
    return w;
}

// A month of recordings of 16 channels: the current channel in 10-minute
// pieces of the three kinds with a gap every fourth piece, the others filling
// most of its gaps, and a 30-second alarm every 33 hours.
void fillMonth(FakeDataSource& source, const QDateTime& middle)
{
    const qint64 first = middle.toSecsSinceEpoch() - 15 * 86400;
    const qint64 last = middle.toSecsSinceEpoch() + 15 * 86400;
    // Tells whether an alarm overlaps the time from second up to but not including end. It is
    // copied into both lambdas below, which outlive this call.
    auto alarmAt = [first](qint64 second, qint64 end) {
        // Alarms start at first + k * 33 h and last 30 s.
        const qint64 period = 33 * 3600;
        // The alarm period that second falls in. For second = first + 120000, k is 1 and that
        // alarm starts at 118800 + 1234 = 120034, so a range of 100 s from there meets it. Looking
        // as far as k + 1 is enough for longer ranges too, as they cannot pass that alarm without
        // touching it.
        const qint64 k = (second - first) / period;
        for (qint64 i = qMax<qint64>(0, k - 1); i <= k + 1; ++i) {
            const qint64 start = first + i * period + 1234;
            if (start < end && second < start + 30)
                return true;
        }
        return false;
    };
    source.range = [](const QDateTime&, const QDateTime&) { return true; };
    source.answer = [first, last, alarmAt](unsigned int second, bool currentOnly) {
        const qint64 t = second;
        if (t < first || t > last)
            return RecordAnswer{};
        // Tested before the pieces, so an alarm shows for the current channel and the others
        // alike, even in a gap.
        if (alarmAt(t, t + 1))
            return RecordAnswer{1, 2};
        const qint64 piece = (t - first) / 600;
        if (currentOnly) {
            if (piece % 4 == 3)
                return RecordAnswer{};
            // The order decides where both divisors fit: piece 77 gets kind 2, not 5, and piece 22
            // gets 5.
            return RecordAnswer{piece % 7 == 0 ? 2 : (piece % 11 == 0 ? 5 : 1), 1};
        }
        // Piece 7 of each 16 is also a gap of the current channel (7 % 4 is 3), so one gap in four
        // has no recordings at all.
        return piece % 16 == 7 ? RecordAnswer{} : RecordAnswer{2, 1};
    };
    source.alarm = [first, last, alarmAt](unsigned int begin, unsigned int end, bool) {
        return end > first && begin < last && alarmAt(begin, end);
    };
}

// Every zoom step, top to bottom 0 (5 minutes) to 15 (28 days), at one width.
QWidget* everyZoom(int width, FakeDataSource& source, const QDateTime& middle)
{
    QWidget* w = window("time line zooms");
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    for (int range = 0; range < TimeLine::TimeRangeCount; ++range) {
        auto* tl = new TimeLine;
        tl->setFixedSize(width, 60);
        tl->updateTimeRange(range);
        tl->setMiddleDateTime(middle);
        // Only the address is handed over, so the source has to live longer than the returned
        // window.
        tl->setTimeLineDataMgr(&source);
        layout->addWidget(tl);
    }
    return w;
}

// Shows the window and saves its picture; false means that it never appeared or that the file
// could not be written. The window stays with the caller.
bool shoot(QWidget* w, const QString& path)
{
    w->show();
    if (!QTest::qWaitForWindowExposed(w, 5000)) {
        std::fprintf(stderr, "window %s not exposed\n", qPrintable(w->windowTitle()));
        return false;
    }
    // An exposed window may not have finished painting; the pause runs the event loop so that the
    // picture holds the drawn content.
    QTest::qWait(300);
    QScreen* screen = w->windowHandle() != nullptr ? w->windowHandle()->screen() : QGuiApplication::primaryScreen();
    QPixmap shot = screen->grabWindow(w->winId());
    // Where the screen cannot be read the grab is null, and the widget is rendered into a pixmap
    // directly.
    if (shot.isNull())
        shot = w->grab();
    const bool saved = shot.save(path, "PNG");
    std::printf("%s %dx%d %s\n", qPrintable(path), shot.width(), shot.height(), saved ? "saved" : "NOT saved");
    return saved;
}

}  // namespace

// Exit code 0 means that each picture was saved, 1 that at least one failed and 2 that the folder
// argument is missing.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: panelcraft_shots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // A folder that cannot be made is not reported here; the saves into it then fail and lead to
    // exit code 1.
    QDir().mkpath(out);
    app.setStyleSheet(kStyle);
    bool ok = true;
    const QDateTime middle(QDate(2026, 3, 14), QTime(10, 0, 0));

    // Time line with a selection and both grooves.
    FakeDataSource source;
    fillRecordings(source, middle);
    {
        // The window is deleted with its children at the end of the block, before the source its
        // time line points to.
        std::unique_ptr<QWidget> w(window("timeline"));
        auto* layout = new QVBoxLayout(w.get());
        auto* tl = new TimeLine;
        // Runs from 0 to 60, the fixed height of the time line below, so the colours span it from
        // top to bottom.
        QLinearGradient gradient(0, 0, 0, 60);
        gradient.setColorAt(0, QColor(255, 210, 90));
        gradient.setColorAt(1, QColor(255, 120, 40));
        tl->setMiddleLineGradient(gradient);
        tl->setFixedSize(900, 60);
        tl->updateTimeRange(4);
        tl->setTimeLineDataMgr(&source);
        layout->addWidget(tl);
        w->resize(920, 80);
        // The handles are placed from the laid-out width.
        w->show();
        // A timeout is only printed here, as shoot waits for the same window again and decides the
        // result.
        if (!QTest::qWaitForWindowExposed(w.get(), 5000))
            std::fprintf(stderr, "time line window not exposed\n");
        tl->setMiddleDateTime(middle);
        tl->setSelectMode(true);
        // The selection runs from 30 minutes before the middle to 25 minutes after it.
        tl->setTimeLineLeftHandleTime(middle.addSecs(-1800));
        tl->setTimeLineRightHandleTime(middle.addSecs(1500));
        // shoot stands left of the && so that it runs even after an earlier failure; turned round,
        // one failed picture would skip those after it.
        ok = shoot(w.get(), out + "/timeline.png") && ok;
    }
    // Every zoom over a month of 16 channels, at the two common widths.
    FakeDataSource month;
    const QDateTime monthMiddle(QDate(2026, 3, 14), QTime(10, 17, 23));
    fillMonth(month, monthMiddle);
    for (int width : {1280, 1920}) {
        // Both widths share one source, and each window is gone before the next is built.
        std::unique_ptr<QWidget> w(everyZoom(width, month, monthMiddle));
        ok = shoot(w.get(), out + QString("/timeline-zooms-%1.png").arg(width)) && ok;
    }
    // Calendar pickers.
    {
        std::unique_ptr<QWidget> w(window("calendar pickers"));
        auto* layout = new QHBoxLayout(w.get());
        auto* one = new CalendarPicker;
        QDateTime day(QDate(2026, 3, 14), QTime(10, 0, 0));
        one->setDateTime(day);
        auto* two = new TwoCalendarPicker;
        QDateTime end = day.addDays(3);
        two->setDateTime(day, end);
        // Adding a picker to the layout makes it a child of the window, so it appears inside the
        // picture and not as a window of its own.
        layout->addWidget(one);
        layout->addWidget(two);
        ok = shoot(w.get(), out + "/calendar.png") && ok;
    }
    // PTZ ring and zoom button.
    {
        std::unique_ptr<QWidget> w(window("ptz ring"));
        auto* layout = new QHBoxLayout(w.get());
        auto* ring = new RingControlButton;
        ring->createButtons(9, 3.0, 10.0, 0.0, 50.0, 25.0);
        ring->createMask();
        auto* five = new RingControlButton;
        five->createButtons(5, 3.0, 10.0, 0.0, 50.0, 25.0);
        auto* zoom = new ZoomButton(QString(), true, QString(), QString());
        // Of 50 px, the margins take 4 and the two buttons 36, which leaves 10 px between the
        // circles.
        zoom->setFixedWidth(50);
        layout->addWidget(ring);
        layout->addWidget(five);
        layout->addWidget(zoom);
        auto* tasks = new QLabel("Tasks");
        // The label is in no layout here, so it is given the size its text needs.
        tasks->adjustSize();
        auto* badge = new MessageDecorator(tasks);
        badge->setFixedSize(60, 30);
        badge->setMessage(3);
        layout->addWidget(badge);
        ok = shoot(w.get(), out + "/ptz-ring.png") && ok;
    }
    // Tool box and expander.
    {
        std::unique_ptr<QWidget> w(window("tool box"));
        auto* layout = new QHBoxLayout(w.get());
        auto* box = new ToolBox;
        box->setFixedWidth(220);
        auto* list = new QListWidget;
        list->addItems({"Camera 1", "Camera 2", "Camera 3"});
        box->addItem("Devices", list, SearchButton);
        box->addItem("Views", new QLabel("views"), AddButton);
        box->addItem("Maps", new QLabel("maps"), NoButton);
        // value(0) gives null for an empty list, where indexing would be out of bounds.
        box->selectItem(box->findChildren<ToolBoxItem*>().value(0));
        // Keeps the box at its own height at the top; without the alignment it would be stretched
        // to the height of the row.
        layout->addWidget(box, 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        auto* expander = new Expander("expander-video.png", "Video");
        expander->addContentWidget(new QLabel("Channel settings"));
        expander->expand(true);
        auto* setting = new Expander("expander-audio.png", "Audio");
        setting->enableSetting(true);
        column->addWidget(expander);
        column->addWidget(setting);
        // Takes up the spare height, so both expanders stay together at the top of the column.
        column->addStretch();
        layout->addLayout(column);
        w->resize(520, 320);
        ok = shoot(w.get(), out + "/toolbox.png") && ok;
    }
    // Tab widget.
    {
        std::unique_ptr<QWidget> w(window("tabs"));
        auto* layout = new QVBoxLayout(w.get());
        auto* tabs = new TabWidget;
        tabs->addTab(new QLabel("Live view"), "Live");
        tabs->addTab(new QLabel("Playback"), "Playback");
        tabs->addTab(new QLabel("E-map"), "E-map");
        tabs->showIndependentBtn(0, false);
        layout->addWidget(tabs);
        // Sixteen workspaces in 700 px: the bar scrolls, the add button stays.
        auto* many = new TabWidget;
        for (int i = 0; i < 16; ++i)
            many->addTab(new QLabel(QString("Workspace %1").arg(i + 1)), QString("Workspace %1").arg(i + 1));
        layout->addWidget(many);
        w->resize(700, 320);
        ok = shoot(w.get(), out + "/tabs.png") && ok;
    }
    return ok ? 0 : 1;
}
