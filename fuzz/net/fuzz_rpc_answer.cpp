// Everything the client does with an answer after the transport: the key request's answer, the call's
// answer, and its data taken plain or deciphered.
#include "fuzz/net/fuzz_keys.h"
#include "net/rpc_client.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const int rand = (data[0] << 8 | data[1]) % 10000;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    const net::RpcClient client(fuzzing::fuzzDeploy());

    net::ServerAnswer answer;
    const std::string key = client.readKeyAnswer(bytes, answer);
    if (!key.empty()) {
        (void)client.encodeRequest("%7B%7D", key);
    }
    for (bool plain : {false, true}) {
        if (client.readCallAnswer(bytes, answer)) {
            client.takeAnswerData(answer, rand, plain);
        }
        (void)answer.toText();
        (void)answer.isOk();
        (void)answer.message();
    }
    return 0;
}
