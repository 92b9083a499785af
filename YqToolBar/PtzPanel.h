// Small pop-up panel of the tool bar for PTZ: a pan-tilt ring and zoom,
// focus and iris buttons. A press starts a movement and its release stops it.
#pragma once

#include <QFrame>

class QGridLayout;
class QPushButton;

class PtzPanel : public QFrame
{
    Q_OBJECT

public:
    // kind of a request: 1 starts the command, 2 stops it.
    static constexpr int kStart = 1;
    static constexpr int kStop = 2;

    explicit PtzPanel(QWidget* parent = nullptr);

signals:
    void ptzRequested(int kind, int command);

private:
    void onRingButtonClicked(int button, int operation);
    struct LensButton {
        const char* name;
        QString text;
        int command;
    };
    // A title and the two buttons of one lens control.
    void addLensRow(QGridLayout* layout, int row, const QString& title, const LensButton& first,
                    const LensButton& second);
};
