#pragma once
// The user's two remembered choices in 配置.ini: a profile (INI) file in GBK in the working directory,
// one section named after the application. Every read and write goes to the file; nothing is cached.
// A 配置.ini that is a symbolic link owned by another user is refused: reads give the defaults and
// nothing is written, so nobody else can steer what the client reads or make it write elsewhere.

#include <string>

namespace app {

class SettingsFile {
public:
    // Longest value read, in bytes of the file (longer values are cut).
    static constexpr size_t kMaxValueBytes = 10'239;

    SettingsFile() = default;
    SettingsFile(std::string path, std::string section);

    const std::string& path() const { return path_; }

    // The file is a link that someone else owns, and is neither read nor written (see above).
    bool refusedLink() const;
    // What the user is told at start-up when the file is refused.
    std::string refusalText() const;

    // Gives the owner write permission on an existing file, so that a read-only file can be written
    // again. A missing file or a failure is silently ignored.
    void makeWritable() const;

    // The value of key in the section, or fallback when the file, the section or the key is missing.
    std::string read(const std::string& key, const std::string& fallback) const;

    // Sets key=value in the section, creating the file or the section when missing and keeping every
    // other line byte for byte. The file is replaced atomically (temporary file and rename in the same
    // directory), so a crash never leaves half a file. False when it could not be written; callers
    // ignore it, as the user is never told.
    bool write(const std::string& key, const std::string& value) const;

private:
    std::string path_;
    std::string section_;
};

} // namespace app
