/*
 * Checks the life of the window shown while the client connects: the notice creates it on show(),
 * refuses a second show() while it is up, and gives it up on close(). A close request from the
 * user is passed to a handler and leaves the window open, so the program decides when it goes. The
 * last test uses the window directly and waits for its picture to move.
 */
#include "app/connecting_notice.h"
#include "app/connecting_window.h"
#include "app/loading_picture.h"
#include "tests/support/qt/qt_wait.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ConnectingNotice, ShowsOnceAndClosesOnce) {
    app::ConnectingNotice notice;
    EXPECT_FALSE(notice.close());
    ASSERT_TRUE(notice.show("正在连接服务器……"));
    app::ConnectingWindow* window = notice.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(300, 184));
    EXPECT_EQ(window->pos(), QPoint(50, 50)); // its design position, not the screen's centre
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->findChild<QLabel*>(QString::fromUtf8("标签1"))->text(),
              QString::fromUtf8("正在连接服务器……"));
    EXPECT_EQ(window->findChild<QWidget*>(QString::fromUtf8("图片框1"))->geometry(), QRect(0, 51, 300, 93));

    // A refused show() must also leave the first message in place.
    EXPECT_FALSE(notice.show("again"));
    EXPECT_EQ(window->message(), QString::fromUtf8("正在连接服务器……"));
    EXPECT_TRUE(notice.close());
    EXPECT_EQ(notice.window(), nullptr);
    EXPECT_FALSE(notice.close());
}

TEST(ConnectingNotice, AUserCloseRequestGoesToTheHandlerAndNotToTheWindow) {
    app::ConnectingNotice notice;
    int requests = 0;
    notice.setCloseRequestHandler([&] { ++requests; });
    ASSERT_TRUE(notice.show("正在连接服务器……"));
    // QWidget::close() sends the same close event as a user's request, and the handler has run by
    // the time it returns.
    notice.window()->close();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(notice.window()->isVisible());
    EXPECT_TRUE(notice.close());
    EXPECT_EQ(requests, 1); // closing it from the program is no request
}

TEST(ConnectingWindow, LoadingPictureMovesWhileShown) {
    app::ConnectingWindow window;
    window.setCloseRequestHandler([] {});
    window.show();
    const QImage first = window.picture()->grab().toImage();
    const int frame = window.picture()->frame();
    // The picture advances while events are processed, so the test waits for a new frame number
    // before it compares images.
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return window.picture()->frame() != frame; }));
    EXPECT_NE(window.picture()->grab().toImage(), first);
}

} // namespace
