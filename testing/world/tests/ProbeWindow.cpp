// A small window for the input and screenshot tests of the test world: a
// line edit and a button on a plain blue ground, at a known place. It tells
// on its standard output what it receives ("text:<text>", "clicked") and
// ends by itself after a while.
#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

void tell(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: world_probe_window TITLE SECONDS\n");
        return 2;
    }
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(argv[1]));
    window.setFixedSize(320, 200);
    window.move(40, 30);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x3a, 0x6e, 0xa5));
    window.setPalette(palette);
    window.setAutoFillBackground(true);

    QLineEdit edit(&window);
    edit.setGeometry(20, 20, 280, 30);
    QObject::connect(&edit, &QLineEdit::textChanged, [](const QString& text) { tell("text:" + text.toUtf8()); });
    QPushButton button("Press", &window);
    button.setGeometry(20, 80, 120, 40);
    QObject::connect(&button, &QPushButton::clicked, [] { tell("clicked"); });

    window.show();
    edit.setFocus();
    QTimer::singleShot(std::atoi(argv[2]) * 1000, &app, &QApplication::quit);
    return app.exec();
}
