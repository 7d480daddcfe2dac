// The signed statement: any bytes read without harm, and what reads as a statement is written back to
// exactly the same bytes (one release has one statement).
#include "signing/release_statement.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto statement = signing::parseStatement(text);
    if (statement && signing::statementText(*statement) != text) {
        __builtin_trap();
    }
    (void)signing::isVersionText(text);
    (void)signing::isAppNameText(text);
    return 0;
}
