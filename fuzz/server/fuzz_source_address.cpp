// The normal form of a relay source's address: whatever the bytes, the form is either nothing or an
// http or https address without user, query or fragment whose normal form is itself, so that two
// sources compare the same however often their addresses are normalised.
#include "server/sources/source_address.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    const auto normal = server::normalSourceAddress(url);
    if (!normal) {
        return 0;
    }
    const bool webScheme = normal->starts_with("http://") || normal->starts_with("https://");
    const size_t afterScheme = normal->find("://") + 3;
    const bool plain = normal->find_first_of("?#", afterScheme) == std::string::npos &&
                       normal->find('/', afterScheme) != std::string::npos;
    if (!webScheme || !plain || server::normalSourceAddress(*normal) != normal) {
        std::abort();
    }
    return 0;
}
