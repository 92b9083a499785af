// One cell of the play view's grid. It hosts at most one window, chosen by
// the kind of a stored view item or the type of a dropped tree node; takes
// drops of tree nodes and of other cells of its grid; starts the drag of
// itself; draws its frame; offers the close button in view editing and the
// export check box in export selection; and remembers, per view item, the
// node the operator dropped on it outside view editing. GUI thread only.
#pragma once

#include "CellFrame.h"
#include "YqPlayViewGlobal.h"

#include <IClientUiElement.h>

#include <QColor>
#include <QFrame>

#include <functional>
#include <map>

class CTreeNodeInfo;
class IChild;
class QCheckBox;
class QPushButton;

namespace YQ {
struct _VIDEO_WND_INFO;
}

class YQPLAYVIEW_EXPORT LayoutItem : public QFrame, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QColor selectedBorderColor READ selectedBorderColor WRITE setSelectedBorderColor)

public:
    // Makes the window of a view-item kind as a child of the cell; null for
    // a kind without one. Tests put their own windows in this way.
    using WindowMaker = std::function<IChild*(int kind, LayoutItem* cell)>;
    static void setWindowMaker(WindowMaker maker);
    static IChild* makeDefaultWindow(int kind, LayoutItem* cell);
    // The window kind for a dropped node's tree type; 0 for none.
    static int kindOfNodeType(int nodeType);

    explicit LayoutItem(QWidget* parent = nullptr);
    ~LayoutItem() override;

    int Index = -1;

    void preSetTab() override;
    void setTab(YQ::TabType tab) override;
    void setState(YQ::StateType state) override;
    void setMode(YQ::ModeType mode) override;
    void init(YQ::TabType tab, YQ::StateType state, void* pParam) override;
    void unInit(void* pParam) override;
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;
    void setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex) override;
    QMenu* menu() override;

    void setViewItemNode(CTreeNodeInfo* node);
    void setDropNode(CTreeNodeInfo* node);
    void setClicked(bool clicked);
    bool isClicked() const { return _clicked; }
    bool canClick() const { return true; }
    void setChecked(bool checked);
    bool isChecked() const;
    void setChildScale(double scale);
    void setChildMax(bool max);
    YQ::_VIDEO_WND_INFO* childInfo() const;
    int childType() const;
    IChild* child() const { return _child; }
    CTreeNodeInfo* viewItemNode() const { return _viewItemNode; }
    bool isUserDrop() const { return _isUserDrop; }
    bool canDrop(CTreeNodeInfo* node);
    // Main stream for the big cells of (1+5), (1+7) and (2+18), else sub.
    int getDefaultBitStream() const;

    QColor borderColor() const;
    void setBorderColor(const QColor& color);
    QColor selectedBorderColor() const;
    void setSelectedBorderColor(const QColor& color);

signals:
    void newNodeDroped(LayoutItem* theItem);
    void noRightToSetChecked();
    void noDeviceToSetChecked();
    void switchLayoutItemRequested(LayoutItem* item1, LayoutItem* item2);

public slots:
    void onCloseBtnClicked();
    void onCheckBoxStateChanged(int newState);
    void onNoRightToSetChecked();
    void onNoDeviceToSetChecked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void adjustPos();
    void updateBtns();
    void showCloseBtn(bool show);
    void showCheckBox(bool show);
    bool rightsAllowEditing() const;
    void notifyPropertyWidgetChanged();
    void createNewChildByClick(CTreeNodeInfo* node);
    void createNewChildByDrop(CTreeNodeInfo* node);
    void initNewChild(CTreeNodeInfo* initNode);
    void checkUserDrop();
    void removeChildOfUserDrop();
    void clearChild(bool notify);
    void updateChildViewItemNode(int reason, const void* data = nullptr);
    IChild* makeWindow(int kind);
    void repaintFrame();
    void showRefusal(const QString& text);
    // What the drag names, through the source check; null when nothing.
    CTreeNodeInfo* draggedNode(const QDropEvent* event) const;
    LayoutItem* draggedCell(const QDropEvent* event) const;

    IChild* _child = nullptr;
    QPushButton* _closeBtn = nullptr;
    QCheckBox* _checkBox = nullptr;
    bool _clicked = false;
    bool _dragEntered = false;
    bool _isUserDrop = false;
    CTreeNodeInfo* _viewItemNode = nullptr;
    std::map<CTreeNodeInfo*, CTreeNodeInfo*> _userDropNodes;
    double _scale = 1.0;
    void* _pParam = nullptr;
    CellFrame _frame;
};
