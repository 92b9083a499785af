// Preloaded into the client program by end-to-end tests: a few times a
// second the file that WARDEX_WIDGET_PLACE_LOG names is rewritten with
// where the shown widgets are on the screen, so that a test can aim its
// clicks at a button, a tab or a tree row and read what they say. X gives
// a test only top-level windows and their titles.
//
// One line per entry, fields split by tabs:
//   window <object name> x y width height <title>
//   active <object name> x y width height <title>   (the active window too)
//   widget <object name> x y width height <text of a label, a button or a
//          named field that shows what is typed>
//          (an unnamed label or button: <named ancestor>/<class name>)
//   tab    <index>       x y width height <tab text>
//   row    <view name>   x y width height <column texts joined by " | ">
//   cell   <view name>   x y width height <column index>   (a row's further
//          columns, in a view of more than one column)
//   item   <menu name>   x y width height <entry text>   (a shown menu's
//          entries; a menu without an object name goes by its class name)
//   gitem  <view name>   x y width height <item name>   (the named graphics
//          objects of a graphics view's scene, where the view shows them)
// A view without an object name goes by its class name.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGraphicsObject>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// Bounds what one pass writes however large a tree grows.
constexpr int kRowLimit = 400;
constexpr int kIntervalMs = 150;

QString field(QString text)
{
    return text.replace('\t', ' ').replace('\n', ' ');
}

class WidgetPlaceSpy : public QObject {
public:
    WidgetPlaceSpy(const QString& path, QObject* parent) : QObject(parent), m_path(path)
    {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &WidgetPlaceSpy::write);
        timer->start(kIntervalMs);
    }

private:
    void write()
    {
        QString text;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            text += line("window", window->objectName(), window, window->rect(), window->windowTitle());
            if (auto* menu = qobject_cast<QMenu*>(window))
                describeEntries(menu, text);
            if (window == QApplication::activeWindow())
                text += line("active", window->objectName(), window, window->rect(), window->windowTitle());
            for (QWidget* child : window->findChildren<QWidget*>()) {
                if (child->isVisible())
                    describe(child, text);
            }
        }
        if (text == m_last)
            return;
        m_last = text;
        // Written beside and renamed, so a reader never sees half a pass.
        QFile file(m_path + ".part");
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(text.toUtf8());
        file.close();
        std::rename(QFile::encodeName(m_path + ".part").constData(), QFile::encodeName(m_path).constData());
    }

    void describe(QWidget* widget, QString& text) const
    {
        if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int index = 0; index < tabs->count(); ++index)
                text += line("tab", QString::number(index), tabs, tabs->tabRect(index), tabs->tabText(index));
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            int rows = 0;
            describeRows(view, QModelIndex(), rows, text);
        }
        if (auto* graphics = qobject_cast<QGraphicsView*>(widget))
            describeGraphics(graphics, text);
        QString shown;
        auto* label = qobject_cast<QLabel*>(widget);
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (label != nullptr)
            shown = label->text();
        if (button != nullptr)
            shown = button->text();
        // A named field's text, never one that hides what is typed.
        auto* edit = qobject_cast<QLineEdit*>(widget);
        if (edit != nullptr && edit->echoMode() == QLineEdit::Normal)
            shown = edit->text();
        QString name = widget->objectName();
        // An unnamed label or button goes by its nearest named ancestor:
        // "notifyWidget/QLabel".
        if (name.isEmpty() && (label != nullptr || button != nullptr))
            name = namedAncestor(widget) + '/' + QLatin1String(widget->metaObject()->className());
        if (name.isEmpty())
            return;
        text += line("widget", name, widget, widget->rect(), shown);
    }

    static void describeEntries(QMenu* menu, QString& text)
    {
        const QString name =
            menu->objectName().isEmpty() ? QString::fromLatin1(menu->metaObject()->className()) : menu->objectName();
        for (QAction* action : menu->actions()) {
            if (action->isVisible() && !action->isSeparator())
                text += line("item", name, menu, menu->actionGeometry(action), action->text());
        }
    }

    static QString namedAncestor(const QWidget* widget)
    {
        for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
            if (!up->objectName().isEmpty())
                return up->objectName();
        }
        return QString();
    }

    void describeRows(QAbstractItemView* view, const QModelIndex& parent, int& rows, QString& text) const
    {
        QAbstractItemModel* model = view->model();
        if (model == nullptr)
            return;
        const QString name = view->objectName().isEmpty() ? QString::fromLatin1(view->metaObject()->className())
                                                          : view->objectName();
        auto* tree = qobject_cast<QTreeView*>(view);
        for (int row = 0; row < model->rowCount(parent) && rows < kRowLimit; ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            const QRect place = view->visualRect(index);
            if (place.isValid() && place.intersects(view->viewport()->rect())) {
                QStringList columns;
                for (int column = 0; column < model->columnCount(parent); ++column)
                    columns << model->index(row, column, parent).data().toString();
                text += line("row", name, view->viewport(), place, columns.join(" | "));
                for (int column = 1; column < model->columnCount(parent); ++column)
                    text += line("cell", name, view->viewport(), view->visualRect(model->index(row, column, parent)),
                                 QString::number(column));
                ++rows;
            }
            if (tree != nullptr && tree->isExpanded(index))
                describeRows(view, index, rows, text);
        }
    }

    static void describeGraphics(QGraphicsView* view, QString& text)
    {
        if (view->scene() == nullptr)
            return;
        int items = 0;
        for (QGraphicsItem* item : view->scene()->items()) {
            QGraphicsObject* object = item->toGraphicsObject();
            if (object == nullptr || object->objectName().isEmpty() || !object->isVisible() || ++items > kRowLimit)
                continue;
            const QRect place = view->mapFromScene(object->sceneBoundingRect()).boundingRect();
            if (place.intersects(view->viewport()->rect()))
                text += line("gitem", view->objectName(), view->viewport(), place, object->objectName());
        }
    }

    static QString line(const char* kind, const QString& name, const QWidget* widget, const QRect& rect,
                        const QString& shown)
    {
        const QPoint corner = widget->mapToGlobal(rect.topLeft());
        return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
            .arg(QLatin1String(kind), field(name))
            .arg(corner.x())
            .arg(corner.y())
            .arg(rect.width())
            .arg(rect.height())
            .arg(field(shown));
    }

    QString m_path;
    QString m_last;
};

void installSpy()
{
    const char* path = std::getenv("WARDEX_WIDGET_PLACE_LOG");
    if (path == nullptr || path[0] == '\0' || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    QCoreApplication* application = QCoreApplication::instance();
    new WidgetPlaceSpy(QString::fromLocal8Bit(path), application);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installSpy)
