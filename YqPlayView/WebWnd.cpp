/*
 * Makes a web view usable as a layout cell. setNode turns a node into an address through
 * getWebAddress, and showWeb loads it and keeps the text, which updateViewItemNode later hands to
 * CellItemWriter. Clicked links go straight to loadUrl, so browsing on leaves the kept address
 * unchanged. The input handlers decide for each event whether the page, the cell or both get it.
 */
#include "WebWnd.h"

#include "CellItemWriter.h"
#include "WebWndInputDlg.h"
#include "WebWndProperty.h"

#include <DialogService.h>
#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWebPage>
#include <QWebSettings>

WebWnd::WebWnd(QWidget* parent) : QWebView(parent)
{
    settings()->setAttribute(QWebSettings::PluginsEnabled, false);
    // Without delegation the page would follow links by itself and linkClicked would not be
    // emitted.
    page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    connect(this, &QWebView::linkClicked, this, &WebWnd::loadUrl);
    setAcceptDrops(true);
}

WebWnd::~WebWnd() = default;

void WebWnd::setTab(YQ::TabType tab)
{
    _tab = tab;
}

void WebWnd::setState(YQ::StateType state)
{
    _state = state;
}

// Both arguments are ignored here: tab and state arrive through setTab and setState, the content
// through setNode.
void WebWnd::init(YQ::TabType, YQ::StateType, void*)
{
}

void WebWnd::unInit(void*)
{
}

void WebWnd::setNode(CTreeNodeInfo* initNode, CTreeNodeInfo* viewItemNode)
{
    IChild::setNode(initNode, viewItemNode);
    // For a page node this runs the address dialog, so setNode returns only after the user has
    // answered.
    if (initNode != nullptr)
        showWeb(getWebAddress(initNode));
}

QWidget* WebWnd::createPropertyWidget()
{
    // Created without a parent, so whoever receives the panel has to give it one or delete it.
    auto* panel = new WebWndProperty();
    panel->init(this);
    return panel;
}

void WebWnd::setPos(int x, int y, int w, int h)
{
    setGeometry(x, y, w, h);
}

void WebWnd::setShow(bool show)
{
    setVisible(show);
}

void WebWnd::safeDelete()
{
    // The cell vanishes at once, but deletion waits for the event loop, so a handler of this
    // object still on the stack can finish.
    hide();
    setGeometry(0, 0, 0, 0);
    deleteLater();
}

int WebWnd::type()
{
    return QD_WEB_VIEW_ITEM;
}

void WebWnd::updateViewItemNode(CTreeNodeInfo* viewItemNode, const YQ::_NOTIFY_PARAM* reason)
{
    CellItemWriter::write(viewItemNode, _viewItemNode, _state == YQ::SettingState, reason, QD_WEB_VIEW_ITEM, &_webAddress);
}

void WebWnd::showWeb(const QString& address)
{
    loadUrl(QUrl(address, QUrl::TolerantMode));
    _webAddress = address;
}

QString WebWnd::getWebAddress(CTreeNodeInfo* node)
{
    if (node == nullptr)
        return QString();
    if (node->GetTreeNodeType() == TreeNodeType_HtmlPage) {
        WebWndInputDlg dialog(nullptr);
        dialog.setWindowTitle(tr("Open"));
        if (DialogService::current().run(dialog) != QDialog::Accepted)
            return QString();
        return dialog.webAddress();
    }
    const QD_VIEW_ITEM_RECORD* item = node->GetViewItem();
    // The item's text is taken as an address only for the web kind; fromStdString decodes it as
    // UTF-8.
    if (node->GetTreeNodeType() == TreeNodeType_ViewItem && item != nullptr && item->itemKind == QD_WEB_VIEW_ITEM)
        return QString::fromStdString(qd::readText(item->itemText));
    return QString();
}

void WebWnd::loadUrl(const QUrl& url)
{
    load(url);
}

// The page sees the input first; the event is then left unaccepted so that
// the cell's own selection and drag handling gets it too.
void WebWnd::mousePressEvent(QMouseEvent* event)
{
    QWebView::mousePressEvent(event);
    QWidget::mousePressEvent(event);
}

void WebWnd::mouseMoveEvent(QMouseEvent* event)
{
    QWebView::mouseMoveEvent(event);
    QWidget::mouseMoveEvent(event);
}

void WebWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWebView::mouseDoubleClickEvent(event);
    // The plain widget's handling would press the page a second time.
    event->ignore();
}

void WebWnd::keyPressEvent(QKeyEvent* event)
{
    // QWidget's handler ignores the key even when the page has used it, so it travels on to the
    // parent.
    QWebView::keyPressEvent(event);
    QWidget::keyPressEvent(event);
}

// Dragged tree nodes and cells are for the cell, not for the page.
void WebWnd::dragEnterEvent(QDragEnterEvent* event)
{
    // QWidget's handler accepts nothing, so Qt offers the drag to the parent next.
    QWidget::dragEnterEvent(event);
}

void WebWnd::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
}

void WebWnd::dropEvent(QDropEvent* event)
{
    QWidget::dropEvent(event);
}
