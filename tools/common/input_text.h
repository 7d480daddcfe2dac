#pragma once
// The whole text of an input file or of standard input. A regular file is mapped rather than copied:
// a history of years of draws is read in place.

#include <string>
#include <string_view>

namespace tools {

class InputText {
public:
    InputText() = default;
    ~InputText();
    InputText(const InputText&) = delete;
    InputText& operator=(const InputText&) = delete;

    // Reads the file at `path`, or standard input when the path is empty or "-". False with a message
    // naming the file when it cannot be opened or read.
    bool read(const std::string& path, std::string& error);

    std::string_view text() const {
        return mapped_ ? std::string_view(mapped_, mappedBytes_) : std::string_view(copy_);
    }

private:
    bool readStream(int descriptor, const std::string& name, std::string& error);

    const char* mapped_ = nullptr;
    size_t mappedBytes_ = 0;
    std::string copy_; // what could not be mapped: standard input, pipes
};

} // namespace tools
