#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace zd::test {

// Takes the addresses the program hands to the desktop (register it with
// QDesktopServices::setUrlHandler for a scheme), so tests open no browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(QUrl const& url) { opened << url; }
};

}
