#pragma once
// Stands in for the user's browser: receives the addresses the client hands to the desktop.

#include <QList>
#include <QObject>
#include <QUrl>

namespace apptest {

class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    BrowserStandIn();
    ~BrowserStandIn() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace apptest
