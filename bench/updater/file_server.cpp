// A plain, fast HTTP file server on 127.0.0.1 for the benchmark (HEAD, Content-Length, ranges), so that
// the clients compared are the bottleneck, not the server. Prints its port, then serves until killed.
//   ssc-bench-file-server FILE

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <httplib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size == 0) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const auto size = static_cast<size_t>(info.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
        return 1;
    }
    const char* bytes = static_cast<const char*>(mapped);
    static constexpr size_t kChunkBytes = 1 << 20;

    httplib::Server server;
    server.Get("/file", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(size, "application/octet-stream",
                                      [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                                          return sink.write(bytes + offset, std::min(length, kChunkBytes));
                                      });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::printf("%d\n", port);
    std::fflush(stdout);
    server.listen_after_bind();
    return 0;
}
