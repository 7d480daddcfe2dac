#include "tests/app/browser_stand_in.h"

#include <QDesktopServices>

namespace apptest {
namespace {

// Every scheme a page could hand over; only http and https ever should arrive.
const char* const kSchemes[] = {"http", "https", "file", "mailto", "ftp"};

} // namespace

BrowserStandIn::BrowserStandIn() {
    for (const char* scheme : kSchemes) {
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
}

BrowserStandIn::~BrowserStandIn() {
    for (const char* scheme : kSchemes) {
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
}

} // namespace apptest
