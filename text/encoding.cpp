/*
 * Converts text between UTF-8 and GBK with iconv. Both public functions run the same loop: a
 * converter kept per thread takes as much input as it can, and when it stops early the caller
 * writes a replacement, drops the offending bytes and calls it again on the rest. The loops end
 * because each pass either empties the input or removes at least one byte.
 */
#include "text/encoding.h"

#include "text/utf8.h"

#include <cerrno>
#include <iconv.h>

namespace text {
namespace {

constexpr const char* kGbkCharset = "CP936"; // GBK plus 0x80 for the euro sign, as Windows has it

// Owns one iconv handle; a copy would close the same handle twice.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (usable()) {
            iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as possible; stops at an invalid or incomplete sequence and returns how many
    // input bytes were consumed.
    size_t convert(std::string_view input, std::string& out) {
        if (!usable()) {
            return copyAscii(input, out);
        }
        // Puts the handle back in its initial state, since it is reused for later texts and after
        // a failed conversion.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            size_t rc = iconv(handle_, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            // E2BIG only means the buffer is full; it has just been emptied into out, so the loop
            // goes on where iconv left in and inLeft.
            if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
                break;
            }
        }
        return input.size() - inLeft;
    }

private:
    bool usable() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Without the system's GBK tables only ASCII, which both encodings share, passes through.
    static size_t copyAscii(std::string_view input, std::string& out) {
        size_t length = 0;
        while (length < input.size() && static_cast<unsigned char>(input[length]) < 0x80) {
            ++length;
        }
        out.append(input.substr(0, length));
        return length;
    }

    iconv_t handle_;
};

} // namespace

std::string gbkToUtf8(std::string_view gbk) {
    thread_local Converter converter("UTF-8", kGbkCharset);
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    while (!gbk.empty()) {
        gbk.remove_prefix(converter.convert(gbk, out));
        if (!gbk.empty()) {
            out.append("\xEF\xBF\xBD");
            // Dropping a single byte lets a valid character right after a bad byte still be read.
            gbk.remove_prefix(1);
        }
    }
    return out;
}

std::string utf8ToGbk(std::string_view utf8) {
    thread_local Converter converter(kGbkCharset, "UTF-8");
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        utf8.remove_prefix(converter.convert(utf8, out));
        if (!utf8.empty()) {
            out.push_back('?');
            // Drops a whole well-formed character, so it gives one '?' and not one for each byte.
            utf8.remove_prefix(utf8CharSize(utf8));
        }
    }
    return out;
}

} // namespace text
