#include "update/updater_image.h"

#include "text/files.h"

#include <cstddef>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace update {
namespace generated {
extern const unsigned char embedded_bytes[];
extern const std::size_t embedded_size;
} // namespace generated

namespace {
constexpr int kOwnerOnlyMode = 0700;
}

std::string updaterPathIn(const std::string& runDir) {
    return runDir + "/" + kUpdaterFileName;
}

std::span<const unsigned char> updaterImage() {
    return {generated::embedded_bytes, generated::embedded_size};
}

bool writeUpdaterImage(const std::string& path) {
    // O_EXCL (with O_NOFOLLOW): never writes through a link planted where the updater goes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnlyMode);
    if (fd < 0) {
        return false;
    }
    const std::span<const unsigned char> image = updaterImage();
    bool ok = text::writeAll(fd, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    ok = ::close(fd) == 0 && ok;
    std::error_code error;
    if (ok) {
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
    }
    if (!ok || error) {
        // The file is ours (created above): a half-written updater must never be started later.
        std::filesystem::remove(path, error);
        return false;
    }
    return true;
}

} // namespace update
