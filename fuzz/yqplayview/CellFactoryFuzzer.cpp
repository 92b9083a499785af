// Any bytes as a stored view item: the cell builds the window its kind
// names (or none), the window reads its texts with a bound, its property
// panel and the panel's buttons work on whatever the record holds, view
// editing writes a terminated text cut at a character boundary, and
// emptying the cell writes kind 0.
//
// Input: flags, kind byte, stream type (4 bytes), carousel entry count,
// then raw bytes for the item text, the channel GUID, the carousel
// entries and the dialogs' answer, in that order, as far as they reach.
//
// Web addresses from the input are loaded: every request of the process
// goes to a proxy on a closed loopback port (no name is looked up either),
// scripts and name prefetching are off, so nothing leaves the machine.
// Seeds: fuzz/yqplayview/corpus_cells.
#include "IChild.h"
#include "LayoutItem.h"
#include "LoopPlayWnd.h"
#include "LoopPlayWndSettingDlg.h"

#include <DialogService.h>
#include <DialogServiceInstallation.h>
#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QPushButton>
#include <QWebSettings>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    int32_t int32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | byte();
        return static_cast<int32_t>(v);
    }
    // Copies up to n bytes into field; the rest stays as it was.
    void fill(void* field, size_t n)
    {
        const size_t take = std::min(n, size - pos);
        std::memcpy(field, data + pos, take);
        pos += take;
    }
    QByteArray rest() const { return QByteArray(reinterpret_cast<const char*>(data + pos), int(size - pos)); }
};

QString& answer()
{
    static QString text;
    return text;
}

// Dialogs get the fuzzed text in their line edit and are accepted when it
// is of even length; choosers give the text; boxes are closed.
class FuzzDialogs : public DialogService
{
public:
    int ask(QWidget*, const DialogMessage&) override { return -1; }
    bool askText(QWidget*, const QString&, const QString&, QString*) override { return false; }
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return answer(); }
    QString chooseOpenFile(QWidget*, const QString&, const QString&, const QString&) override { return answer(); }
    QString chooseSaveFile(QWidget*, const QString&, const QString&, const QString&) override { return answer(); }
    int run(QDialog& dialog) override
    {
        if (qobject_cast<LoopPlayWndSettingDlg*>(&dialog) == nullptr) {
            if (auto* edit = dialog.findChild<QLineEdit*>())
                edit->setText(answer());
        }
        return answer().size() % 2 == 0 ? int(QDialog::Accepted) : int(QDialog::Rejected);
    }
    bool openFolder(const QString&) override { return false; }
};

int windowKindFor(int kind)
{
    switch (kind) {
    case QD_CAMERA_VIEW_ITEM:
    case QD_WEB_VIEW_ITEM:
    case QD_PICTURE_VIEW_ITEM:
    case QD_HOTSPOT_VIEW_ITEM:
    case QD_CAROUSEL_VIEW_ITEM:
        return kind;
    default:
        return 0;
    }
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void clickAll(QWidget* panel)
{
    for (QPushButton* button : panel->findChildren<QPushButton*>())
        button->click();
}

} // namespace

// The web engine and the font library keep caches made on first use for the
// life of the process; leaks are looked for in everything else.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5WebKit.so\nleak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("http_proxy");
    qunsetenv("https_proxy");
    qunsetenv("all_proxy");
    // Never destroyed: the offscreen platform drops objects of its own when
    // the application goes at exit, which the leak check would report.
    static QApplication* app = new QApplication(*argc, *argv);
    Q_UNUSED(app);
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));
    QWebSettings::globalSettings()->setAttribute(QWebSettings::JavascriptEnabled, false);
    QWebSettings::globalSettings()->setAttribute(QWebSettings::DnsPrefetchEnabled, false);
    QWebSettings::globalSettings()->setAttribute(QWebSettings::AutoLoadImages, false);
    static FuzzDialogs dialogs;
    static DialogServiceInstallation installed = DialogService::install(dialogs);
    Q_UNUSED(installed);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    const uint8_t flags = in.byte();
    int kind = static_cast<int8_t>(in.byte());
    if (flags & 0x80)
        kind = in.int32();
    const int32_t streamType = in.int32();
    const int carouselCount = in.byte() % 5;

    QD_VIEW_ITEM_RECORD item;
    qd::zeroFill(item);
    item.itemKind = kind;
    item.streamType = static_cast<__enumQdStreamType>(streamType);
    in.fill(item.itemText, sizeof item.itemText);
    in.fill(item.channelGuid, sizeof item.channelGuid);
    std::vector<__tagQdCarouselItem> entries(static_cast<size_t>(carouselCount));
    for (__tagQdCarouselItem& e : entries) {
        qd::zeroFill(e);
        in.fill(&e, sizeof e);
    }
    item.carouselItems = entries.empty() ? nullptr : entries.data();
    item.carouselCount = carouselCount;
    answer() = QString::fromUtf8(in.rest());

    CTreeNodeInfo* node = CTreeNodeInfo::CreateNode(TreeNodeType_ViewItem, &item, 1);
    check(node != nullptr && node->GetViewItem() != nullptr, "the node holds the record");
    QD_VIEW_ITEM_RECORD* record = node->GetViewItem();
    const bool editing = (flags & 1) != 0;
    {
        LayoutItem cell;
        cell.resize(160, 120);
        cell.show();
        cell.init((flags & 2) ? YQ::PlayBackTab : YQ::RealPlayTab, editing ? YQ::SettingState : YQ::NormalState,
                  nullptr);
        cell.setViewItemNode(node);
        IChild* child = cell.child();
        check(cell.childType() == windowKindFor(kind), "the window of the kind");
        if (child != nullptr && (flags & 4)) {
            QWidget* panel = child->createPropertyWidget();
            check(panel != nullptr, "a panel");
            if (flags & 8)
                clickAll(panel);
            delete panel;
        }
        if (child != nullptr && editing) {
            YQ::_NOTIFY_PARAM reason;
            reason.type = YQ::NotifyItemDropped;
            reason.data = nullptr;
            child->updateViewItemNode(node, &reason);
            check(record->itemKind == windowKindFor(kind), "the kind written");
            const bool writesText = kind == QD_WEB_VIEW_ITEM || kind == QD_PICTURE_VIEW_ITEM;
            check(!writesText || record->itemText[sizeof record->itemText - 1] == '\0', "the text is terminated");
            const QByteArray text = QByteArray::fromStdString(qd::readText(record->itemText));
            check(!writesText || QString::fromUtf8(text).toUtf8() == text, "the text is whole UTF-8");
            if (flags & 16) {
                cell.findChild<QPushButton*>()->click();
                check(record->itemKind == QD_EMPTY_VIEW_ITEM, "emptied: kind 0");
                check(cell.child() == nullptr, "emptied: no window");
            }
        }
        settle();
        cell.unInit(nullptr);
        settle();
    }
    settle();
    CTreeNodeInfo::ReleaseTreeNode(node);
    return 0;
}
