#include "signing/embedded_key.h"

#include <cstddef>

namespace signing {
namespace generated {
extern const unsigned char embedded_bytes[];
extern const std::size_t embedded_size;
} // namespace generated

std::string_view embeddedPublicKeyPem() {
    return {reinterpret_cast<const char*>(generated::embedded_bytes), generated::embedded_size};
}

} // namespace signing
