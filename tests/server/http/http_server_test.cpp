// The HTTP layer in the test's own process, where what it leaves behind when it stops can be seen.

#include "server/http/http_server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

size_t openDescriptors() {
    size_t count = 0;
    DIR* folder = opendir("/proc/self/fd");
    while (folder != nullptr && readdir(folder) != nullptr) {
        ++count;
    }
    if (folder != nullptr) {
        closedir(folder);
    }
    return count;
}

// True when a socket of this process can listen on the loopback port.
bool portIsFree(int port) {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    const bool free =
        bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(probe, 1) == 0;
    close(probe);
    return free;
}

TEST(HttpServer, AStoppedServerLeavesItsPortAndNoDescriptorBehind) {
    const size_t before = openDescriptors();
    int port = 0;
    {
        server::HttpServer http({}, [](const server::HttpRequest&, server::HttpResponse&) {});
        const auto started = http.start("127.0.0.1", 0);
        ASSERT_TRUE(started) << started.error();
        port = http.port();
        ASSERT_GT(port, 0);
        EXPECT_FALSE(portIsFree(port));
        http.stop();
        EXPECT_TRUE(portIsFree(port)) << "the listening socket is still open";
    }
    EXPECT_EQ(openDescriptors(), before);
}

} // namespace
