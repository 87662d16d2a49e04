// Saves a picture of the X screen, or of one window by its X id, as PNG:
// `zd-screengrab OUT.png [WINDOW_ID]`. Used by the screenshot script and the smoke test under a
// virtual X server, where no other grabber is installed.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: zd-screengrab OUT.png [WINDOW_ID]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    WId const window = argc == 3 ? WId(std::strtoull(argv[2], nullptr, 0)) : 0;
    if (!screen || !screen->grabWindow(window).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "zd-screengrab: cannot grab the screen into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
