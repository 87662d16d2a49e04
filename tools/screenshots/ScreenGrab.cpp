// Saves a picture of the X screen as PNG: `zd-screengrab OUT.png`. Used by the screenshot
// script and the smoke test under a virtual X server, where no other grabber is installed.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zd-screengrab OUT.png\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "zd-screengrab: cannot grab the screen into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
