// The signature text and the check of an announced release: any text reads without harm, a signature
// text reads back to itself, and no announcement made of fuzzed fields is ever accepted (that would be a
// forged signature).
#include "signing/release_check.h"
#include "signing/release_signature.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

const signing::KeyPairPem& keyPair() {
    static const signing::KeyPairPem pair = *signing::generateKeyPair();
    return pair;
}

std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (fields.size() < 5) {
        const size_t end = text.find('\n', start);
        fields.emplace_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        start = end == std::string_view::npos ? text.size() : end + 1;
    }
    return fields;
}

std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](char c) { return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c; });
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto signature = signing::parseSignatureText(text);
        signature && signing::signatureText(*signature) != lowered(text)) {
        __builtin_trap();
    }
    const std::vector<std::string> fields = lines(text);
    const signing::AnnouncedRelease release{fields[0], fields[1], fields[2], fields[3], fields[4]};
    const signing::ReleaseCheck check = signing::checkRelease(keyPair().publicPem, release);
    if (check.accepted() ||
        (check.refusal != signing::Refusal::None && signing::refusalReason(check.refusal).empty())) {
        __builtin_trap();
    }
    return 0;
}
