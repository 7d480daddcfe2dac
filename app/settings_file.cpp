#include "app/settings_file.h"

#include "text/encoding.h"
#include "text/files.h"
#include "text/ini.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace app {
namespace {

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes bytes to a fresh file next to path and renames it over path.
bool replaceFile(const std::string& path, const std::string& bytes, mode_t mode) {
    // A hidden name beside the file, so the rename never crosses file systems.
    std::string temporary = directoryOf(path) + "/." + path.substr(path.rfind('/') + 1) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    const bool ok = text::writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

SettingsFile::SettingsFile(std::string path, std::string section)
    : path_(std::move(path)), section_(std::move(section)) {}

bool SettingsFile::refusedLink() const {
    struct stat info {};
    return ::lstat(path_.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && info.st_uid != ::geteuid();
}

std::string SettingsFile::refusalText() const {
    return "设置文件 " + path_ +
           " 是其他用户所有的符号链接，已拒绝读写：本次运行使用默认设置，不保存任何更改。";
}

void SettingsFile::makeWritable() const {
    if (refusedLink()) {
        return;
    }
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0) {
        ::chmod(path_.c_str(), (info.st_mode & 07777) | S_IWUSR);
    }
}

std::string SettingsFile::read(const std::string& key, const std::string& fallback) const {
    const auto content = refusedLink() ? std::nullopt : text::readWholeFile(path_);
    if (!content) {
        return fallback;
    }
    auto value = text::iniLookup(*content, text::utf8ToGbk(section_), text::utf8ToGbk(key));
    if (!value) {
        return fallback;
    }
    if (value->size() > kMaxValueBytes) {
        value->resize(kMaxValueBytes);
    }
    return text::gbkToUtf8(*value);
}

bool SettingsFile::write(const std::string& key, const std::string& value) const {
    if (refusedLink()) {
        return false;
    }
    // A link of the user's own to a settings file elsewhere stays a link: the file it points at is replaced.
    std::error_code error;
    std::string target = path_;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path_, error))) {
        target = std::filesystem::weakly_canonical(path_, error).string();
        if (error) {
            return false;
        }
    }

    std::string before;
    mode_t mode = 0;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        // A file made read-only during the run stays as it is, and a file that cannot be read is not
        // overwritten with a single line.
        auto content = text::readWholeFile(target);
        if (::access(target.c_str(), W_OK) != 0 || !content) {
            return false;
        }
        before = std::move(*content);
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const std::string after =
        text::iniAssign(before, text::utf8ToGbk(section_), text::utf8ToGbk(key), text::utf8ToGbk(value));
    return replaceFile(target, after, mode);
}

} // namespace app
