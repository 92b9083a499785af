// Fixtures shared by the widget tests: a style sheet that gives the time
// line its colours, a data source that records every call, mouse helpers and
// a paint device that records the lines and texts drawn on it.
#pragma once

#include "TimeLineDataMgrBase.h"

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QString>
#include <QTextItem>
#include <QVector>
#include <QWidget>

#include <QColor>
#include <QRect>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Readable failure messages for the Qt values the tests compare.
inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}
// These printers stand in the global namespace, where the Qt value types live, because gtest finds
// them through argument-dependent lookup. Moved into panelcraft_test they would be missed.
inline std::ostream& operator<<(std::ostream& os, const QDateTime& dt)
{
    // Milliseconds are printed because many checks differ by less than a second, such as one play
    // step of 40 ms.
    return os << dt.toString(Qt::ISODateWithMs).toStdString();
}
inline std::ostream& operator<<(std::ostream& os, const QColor& c)
{
    return os << "rgba(" << c.red() << "," << c.green() << "," << c.blue() << "," << c.alpha() << ")";
}
inline std::ostream& operator<<(std::ostream& os, const QRect& r)
{
    return os << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
}

namespace panelcraft_test {

// The qproperty- entries set Q_PROPERTY values when the style polishes the widget. Pixel checks
// elsewhere repeat some of these numbers, for example (60, 60, 60) for an empty groove and (0, 0,
// 250) for the shade outside a selection, so change both together.
inline const char* timeLineStyle()
{
    return "TimeLine {"
           " qproperty-bkColor: rgb(10, 20, 30);"
           " qproperty-tickMaskColor: rgb(200, 200, 200);"
           " qproperty-dataGrooveBkColor: rgb(60, 60, 60);"
           " qproperty-semitransparentLayerColor: rgb(0, 0, 250);"
           " qproperty-handleTimePanelBkColor: rgb(40, 40, 40);"
           " qproperty-handleTimePanelForegroundColor: rgb(250, 250, 250);"
           "}";
}

// An answer with both fields zero means that nothing is recorded; write() turns it into a false
// return.
struct RecordAnswer {
    int type = 0;
    int mode = 0;
};

// Records every call in order; answers through replaceable functions.
class FakeDataSource : public TimeLineDataMgrBase
{
public:
    // One recorded question. For the alarm kinds, second holds the begin of the asked span and the
    // end is not kept; guid is the caller's pointer, not a copy, so tests can compare its
    // identity.
    struct Call {
        // "lock", "range", "current", "any", "guid", "alarm-current",
        // "alarm-any", "alarm-guid", "unlock"
        std::string kind;
        unsigned int second = 0;
        const char* guid = nullptr;
    };

    // The default says yes, so a paint goes on to the column questions unless a test replaces this
    // function.
    std::function<bool(const QDateTime&, const QDateTime&)> range = [](const QDateTime&, const QDateTime&) {
        return true;
    };
    std::function<RecordAnswer(unsigned int, bool)> answer = [](unsigned int, bool) { return RecordAnswer{}; };
    std::function<RecordAnswer(unsigned int, const char*)> answerGuid = [](unsigned int, const char*) {
        return RecordAnswer{};
    };
    // Whether an alarm overlaps [begin, end), for the current channel or any
    // (alarm), or for one channel (alarmGuid).
    std::function<bool(unsigned int, unsigned int, bool)> alarm = [](unsigned int, unsigned int, bool) {
        return false;
    };
    std::function<bool(unsigned int, unsigned int, const char*)> alarmGuid = [](unsigned int, unsigned int,
                                                                                  const char*) { return false; };
    std::vector<Call> calls;
    // These two hold the bounds of the latest range question and are overwritten by the next one,
    // while calls keeps growing until a test clears it.
    QDateTime rangeBegin;
    QDateTime rangeEnd;

    bool recordTypeAtThisTime(__enumQdRecordType& type, __enumQdRecordMode& mode, unsigned int time,
                              bool currentOnly) override
    {
        // The question is stored before the answer function runs, so calls keeps the order of
        // asking whatever that function does.
        calls.push_back({currentOnly ? "current" : "any", time, nullptr});
        return write(answer(time, currentOnly), type, mode);
    }
    bool recordTypeAtThisTime(__enumQdRecordType& type, __enumQdRecordMode& mode, unsigned int time,
                              const char* channelGuid) override
    {
        calls.push_back({"guid", time, channelGuid});
        return write(answerGuid(time, channelGuid), type, mode);
    }
    bool hasRecordInTimeRange(const QDateTime& begin, const QDateTime& end) override
    {
        calls.push_back({"range", 0, nullptr});
        rangeBegin = begin;
        rangeEnd = end;
        return range(begin, end);
    }
    bool alarmInTimeRange(unsigned int begin, unsigned int end, bool currentOnly) override
    {
        calls.push_back({currentOnly ? "alarm-current" : "alarm-any", begin, nullptr});
        return alarm(begin, end, currentOnly);
    }
    bool alarmInTimeRange(unsigned int begin, unsigned int end, const char* channelGuid) override
    {
        calls.push_back({"alarm-guid", begin, channelGuid});
        return alarmGuid(begin, end, channelGuid);
    }
    // No mutex is taken. The pair only leaves marks in calls, which lets a test check that the
    // questions lie between them.
    void lock() override { calls.push_back({"lock", 0, nullptr}); }
    void unlock() override { calls.push_back({"unlock", 0, nullptr}); }

    // Kinds are compared whole, so counting "current" leaves "alarm-current" out.
    int count(const std::string& kind) const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.kind == kind ? 1 : 0;
        return n;
    }

private:
    // On a false return both outputs stay untouched, so the caller sees its own starting values.
    // {0, 0} gives false; {9, 2} gives true with type 9 and mode 2.
    static bool write(const RecordAnswer& a, __enumQdRecordType& type, __enumQdRecordMode& mode)
    {
        if (a.type == 0 && a.mode == 0)
            return false;
        type = static_cast<__enumQdRecordType>(a.type);
        mode = static_cast<__enumQdRecordMode>(a.mode);
        return true;
    }
};

// Qt reports in buttons the state after the event, so a release carries an empty set while a press
// includes the button itself. Delivery is synchronous: the widget has handled the event when this
// returns.
inline void sendMouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton)
{
    Qt::MouseButtons buttons;
    if (type != QEvent::MouseButtonRelease)
        buttons = button;
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// A move has no button of its own, hence NoButton; whether it counts as a drag shows only in the
// set of held buttons.
inline void sendMove(QWidget* w, const QPoint& pos, bool pressed)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton,
                      pressed ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(), Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Suits event types without data of their own. A handler that casts to a subclass such as
// QMouseEvent would read past this plain QEvent.
inline void sendPlain(QObject* target, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(target, &event);
}

// A paint device that keeps the lines and the texts painted on it, each text
// with the box it covers (in device coordinates).
class RecordingEngine : public QPaintEngine
{
public:
    QVector<QLineF> lines;
    QStringList texts;
    QVector<QRectF> textBoxes;

    // QPainter refuses to paint on a device whose engine returns false here.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // Filled areas are not kept (the defaults of the two forms call each other).
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF* l, int count) override
    {
        for (int i = 0; i < count; ++i)
            lines.append(l[i]);
    }
    void drawLines(const QLine* l, int count) override
    {
        for (int i = 0; i < count; ++i)
            lines.append(QLineF(l[i]));
    }
    // texts and textBoxes grow together, so one index fits both. The point is the baseline: at y
    // 20 with ascent 11 and descent 3 the box runs from 9 to 23. Only the point is mapped, so the
    // box is right for shifted painting but not for scaled painting.
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts.append(item.text());
        const QPointF at = state->transform().map(p);
        textBoxes.append(QRectF(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
    }
    Type type() const override { return QPaintEngine::User; }
};

class RecordingDevice : public QPaintDevice
{
public:
    RecordingEngine engine;

    // The interface is const while painting needs a mutable engine. The engine is a member, so its
    // record can be read after the painter has ended, as long as the device lives.
    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine); }

protected:
    // The size exceeds the widest widget under test, 1920 px, and a fixed 96 dpi keeps point-sized
    // fonts independent of the screen.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this ratio multiplied by its fixed-point scale; a plain 1 would be read
            // as a ratio close to zero.
            return 1 * QPaintDevice::devicePixelRatioFScale();
        default:
            return 1;
        }
    }
};

}  // namespace panelcraft_test
