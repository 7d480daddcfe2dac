// Headers whose body framing is judged: a request found framed in one way has no header name with
// white space in it, and no length beside chunks.

#include "fuzz/server/fuzz_http_fields.h"
#include "server/http/request_reading.h"
#include "text/split.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto headers = fuzzhttp::headerFields(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!server::hasOneFraming(headers)) {
        return 0;
    }
    bool length = false;
    bool chunks = false;
    for (const auto& [name, value] : headers) {
        if (name.find_first_of(" \t") != std::string::npos) {
            std::abort();
        }
        length = length || text::equalsIgnoringAsciiCase(name, "Content-Length");
        chunks = chunks || text::equalsIgnoringAsciiCase(name, "Transfer-Encoding");
    }
    if (length && chunks) {
        std::abort();
    }
    return 0;
}
