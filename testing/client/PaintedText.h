// The texts a widget paints, caught by rendering it onto a device whose
// paint engine keeps each text item whole and split into words; and the
// text of the What's-This balloon on screen.
#pragma once

#include <QApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

class TextEngine : public QPaintEngine
{
public:
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    // The default forms call each other for ever.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override
    {
        items << item.text();
        words << item.text().split(' ', Qt::SkipEmptyParts);
    }
    Type type() const override { return QPaintEngine::User; }

    QStringList items;
    QStringList words;
};

class TextDevice : public QPaintDevice
{
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

    mutable TextEngine engine;
};

// The balloon's words joined by single blanks; empty when none shows.
inline QString balloonText()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QWhatsThat") != 0 || !widget->isVisible())
            continue;
        TextDevice device;
        widget->render(&device);
        return device.engine.words.join(' ');
    }
    return QString();
}

// The text items a widget paints, in order.
inline QStringList paintedItems(QWidget* widget)
{
    TextDevice device;
    widget->render(&device);
    return device.engine.items;
}
