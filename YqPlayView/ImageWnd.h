// The cell window of a picture (view-item kind 3): a local picture file
// stretched over the cell, a message in place of a file that is missing, not
// a picture or too large, and the path written into the view item in view
// editing. Outside view editing it gives way to a dropped picture. Pictures
// are decoded on a worker thread: a large one takes seconds, and the GUI
// must not wait for it.
#pragma once

#include "IChild.h"
#include "YqPlayViewGlobal.h"

#include <PictureLoader.h>

#include <QFutureWatcher>
#include <QLabel>

class YQPLAYVIEW_EXPORT ImageWnd : public QLabel, public IChild
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    explicit ImageWnd(QWidget* parent = nullptr);
    ~ImageWnd() override;

    void setTab(YQ::TabType tab) override;
    void setState(YQ::StateType state) override;
    void init(YQ::TabType tab, YQ::StateType state, void* pParam) override;
    void unInit(void* pParam) override;
    void setNode(CTreeNodeInfo* initNode, CTreeNodeInfo* viewItemNode) override;
    bool canDrop(CTreeNodeInfo* node) override;
    QWidget* createPropertyWidget() override;
    void setPos(int x, int y, int w, int h) override;
    void setShow(bool show) override;
    void safeDelete() override;
    int type() override;
    void updateViewItemNode(CTreeNodeInfo* viewItemNode, const YQ::_NOTIFY_PARAM* reason) override;

    // A missing file is reported at once; an existing one is shown once
    // decoded, unless another path was asked for meanwhile.
    void showImage(const QString& path);
    // The chooser's path for a picture node, the stored path for a picture
    // view item, else empty.
    QString getFileName(CTreeNodeInfo* node);

    QString imagePath() const { return _imagePath; }
    // A picture is being decoded for the path asked for last.
    bool decoding() const { return _decoding != nullptr; }
    QLabel* infoLabel() const { return _infoLabel; }

signals:
    // The decode of the path asked for last has been shown (a picture, an
    // empty window or the message).
    void imageShown(const QString& path);

private:
    void showDecoded(const QString& path, const PictureLoader::Picture& picture);
    void showMissing(const QString& path);

    QString _imagePath;
    QLabel* _infoLabel = nullptr;
    QFutureWatcher<PictureLoader::Picture>* _decoding = nullptr;
};
