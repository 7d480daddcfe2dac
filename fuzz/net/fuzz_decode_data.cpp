// The two cipher layers of an answer's data and the JSON read of what they give.
#include "fuzz/net/fuzz_keys.h"
#include "net/cipher.h"
#include "net/rpc_client.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const int rand = (data[0] << 8 | data[1]) % 10000;
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const net::RpcClient client(fuzzing::fuzzDeploy());

    // As it arrives, and enciphered the way the server does it, so that the inner layer sees the input too.
    const std::string answerKey = client.answerKeyText(rand);
    const std::string wrapped =
        net::bytesToHex(net::rc4(net::bytesToHex(net::rc4(text, answerKey)), fuzzing::fuzzDeploy().fixedKey));
    for (const std::string_view input : {text, std::string_view(wrapped)}) {
        const std::string plain = client.decodeData(input, rand);
        net::ServerAnswer answer;
        if (answer.parse(plain)) {
            std::vector<std::string> keys;
            std::vector<std::string> texts;
            std::vector<net::JsonType> types;
            answer.members(keys, texts, types);
        }
    }
    if (client.decodeData(wrapped, rand) != net::untilZero(text)) {
        __builtin_trap();
    }
    return 0;
}
