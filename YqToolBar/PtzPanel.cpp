/*
 * Builds the pop-up from which a user steers a camera: a pan-tilt ring above three rows of lens
 * buttons. Both kinds of control end in the one signal ptzRequested, which carries start or stop
 * and a command number, so the owner needs to know nothing of the widgets inside. The panel does
 * not remember which movement is running.
 */
#include "PtzPanel.h"

#include <RingControlButton.h>

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVariant>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// PTZ command of each ring button (0 right, counter-clockwise, 8 centre);
// the centre has none.
constexpr int kRingCommands[9] = {16, 18, 13, 17, 15, 19, 14, 20, 0};

constexpr int kZoomIn = 7;
constexpr int kZoomOut = 8;
constexpr int kFocusNear = 9;
constexpr int kFocusFar = 10;
constexpr int kIrisOpen = 11;
constexpr int kIrisClose = 12;

} // namespace

// Qt::Popup makes the panel a window of its own that closes on a click outside it, although the
// parent still owns it.
PtzPanel::PtzPanel(QWidget* parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("ptzPanel"));
    setFrameShape(QFrame::StyledPanel);

    auto* ring = new RingControlButton(this);
    ring->setObjectName(QStringLiteral("ptzRing"));
    ring->createButtons(9, 3.0, 10.0, 0.0, 50.0, 25.0);
    ring->createMask();
    connect(ring, &RingControlButton::buttonClicked, this, &PtzPanel::onRingButtonClicked);

    auto* lens = new QGridLayout();
    lens->setSpacing(4);
    addLensRow(lens, 0, tr("Zoom"), {"ptzZoomInBtn", QStringLiteral("+"), kZoomIn},
               {"ptzZoomOutBtn", QStringLiteral("-"), kZoomOut});
    addLensRow(lens, 1, tr("Focus"), {"ptzFocusNearBtn", tr("Near"), kFocusNear},
               {"ptzFocusFarBtn", tr("Far"), kFocusFar});
    addLensRow(lens, 2, tr("Iris"), {"ptzIrisOpenBtn", tr("Open"), kIrisOpen},
               {"ptzIrisCloseBtn", tr("Close"), kIrisClose});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(ring, 0, Qt::AlignHCenter);
    layout->addLayout(lens);
}

void PtzPanel::addLensRow(QGridLayout* layout, int row, const QString& title, const LensButton& first,
                          const LensButton& second)
{
    layout->addWidget(new QLabel(title, this), row, 0);
    int column = 1;
    for (const LensButton* spec : {&first, &second}) {
        auto* button = new QPushButton(spec->text, this);
        button->setObjectName(QString::fromLatin1(spec->name));
        button->setProperty("buttonType", QStringLiteral("typeToolBtn"));
        button->setToolTip(title + QLatin1Char(' ') + spec->text);
        // The specs are temporaries of the caller and are gone once the row is built, so the
        // lambdas capture a copy of the number.
        const int command = spec->command;
        // Start and stop hang on pressed and released, not on clicked, so a movement lasts as long
        // as the button is held.
        connect(button, &QPushButton::pressed, this, [this, command]() { emit ptzRequested(kStart, command); });
        connect(button, &QPushButton::released, this, [this, command]() { emit ptzRequested(kStop, command); });
        layout->addWidget(button, row, column++);
    }
}

void PtzPanel::onRingButtonClicked(int button, int operation)
{
    // The range test has to come first because it guards the table lookup after it.
    if (button < 0 || button >= 9 || kRingCommands[button] == 0)
        return;
    // Operation 0 is a press and anything else counts as a release: button 2 gives (1, 13) when
    // pressed and (2, 13) when let go.
    emit ptzRequested(operation == 0 ? kStart : kStop, kRingCommands[button]);
}
