// A tile's property panel on the view setup page: the bit stream its cell
// asks for. A choice goes into the cell's view item and the tile at once;
// the running stream is not reopened. The panel belongs to the page and may
// outlive its tile: then it does nothing.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class VideoWnd;

class YQPLAYVIEW_EXPORT VideoWndProperty : public QWidget
{
    Q_OBJECT

public:
    explicit VideoWndProperty(QWidget* parent = nullptr);
    ~VideoWndProperty() override;

    void init(VideoWnd* wnd);
    QComboBox* bitStreamBox() const { return _bitStreamBox; }

public slots:
    void onBitStreamCurrentIndexChanged(int index);

private:
    QComboBox* _bitStreamBox = nullptr;
    QPointer<VideoWnd> _wnd;
};
