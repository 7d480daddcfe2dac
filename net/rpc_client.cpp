#include "net/rpc_client.h"

#include "net/cipher.h"

#include <cstdlib>

namespace net {
namespace {

constexpr std::string_view kKeyRequestPrefix = "DATA=GETRAND?";
constexpr std::string_view kCallPrefix = "DATA=";
constexpr int64_t kRandModulus = 10000;

bool parseAnswerObject(std::string_view text, ServerAnswer& answer) {
    return answer.parse(text) && answer.type() == JsonType::Object;
}

} // namespace

std::string transportCauseOf(const ServerAnswer& answer) {
    const bool unanswered = answer.errorCode() == kClientFailureCode && answer.message() == kNoAnswerMessage;
    return unanswered ? answer.get(kTransportCauseMember) : std::string();
}

RpcClient::RpcClient(const DeploySettings& deploy, const clocks::Clock& clock)
    : fixedKey_(deploy.fixedKey), answerFactor_(deploy.answerFactor), clock_(&clock) {}

void RpcClient::setup(std::string url, int32_t appId) {
    url_ = std::move(url);
    appId_ = appId;
}

bool RpcClient::call(ServerAnswer& answer, std::string_view function, const std::vector<std::string>& params,
                     bool plainData) {
    std::vector<std::string> list;
    for (const std::string& param : params) {
        if (param.empty()) {
            // The list "a", "", "b" sends only "a"; callWithList is the way to send an empty
            // parameter.
            break;
        }
        list.push_back(param);
    }
    return callWithList(answer, function, list, plainData);
}

bool RpcClient::callWithList(ServerAnswer& answer, std::string_view function,
                             const std::vector<std::string>& params, bool plainData) {
    std::string raw;
    int rand = 0;
    // The data is opened only after errcode "0"; a refused call keeps its outer answer, data still
    // enciphered.
    return exchange(raw, function, params, rand, answer) && takeAnswerData(answer, rand, plainData);
}

bool RpcClient::takeAnswerData(ServerAnswer& answer, int rand, bool plainData) const {
    // Taken as a copy first, because parsing the inner text below refills the object it came from.
    const std::string data = answer.get("data");
    if (data.empty()) {
        return true;
    }
    const std::string inner = plainData ? data : decodeData(data, rand);
    if (!parseAnswerObject(inner, answer)) {
        setFailure(answer, kClientFailureCode, kBadDataMessage);
        return false;
    }
    return true;
}

bool RpcClient::exchange(std::string& raw, std::string_view function, const std::vector<std::string>& params,
                         int& rand, ServerAnswer& answer) {
    const int callRand = newRand();
    const std::string requestKey = fetchRequestKey(answer);
    if (requestKey.empty()) {
        return false;
    }
    answer.reset();
    std::string body(kCallPrefix);
    body += encodeRequest(urlEscape(envelopeText(callRand, function, params)), requestKey);
    TransferFailure failure;
    const std::string bytes = postForm(url_, body, timeouts_, &failure);
    if (!bytes.empty()) {
        raw = bytes;
        rand = callRand;
    }
    const bool answered = readCallAnswer(bytes, answer);
    if (bytes.empty()) {
        answer.set(kTransportCauseMember, failure.text.empty() ? kEmptyAnswerCause : failure.text);
    }
    return answered;
}

std::string RpcClient::fetchRequestKey(ServerAnswer& answer) {
    std::string body(kKeyRequestPrefix);
    body += timestampText();
    TransferFailure failure;
    const std::string bytes = postForm(url_, body, timeouts_, &failure);
    std::string key = readKeyAnswer(bytes, answer);
    if (untilZero(bytes).empty()) {
        answer.set(kTransportCauseMember,
                   bytes.empty() && !failure.text.empty() ? failure.text : kEmptyAnswerCause);
    }
    return key;
}

std::string RpcClient::readKeyAnswer(std::string_view bytes, ServerAnswer& answer) const {
    const std::string_view text = untilZero(bytes);
    if (text.empty()) {
        setFailure(answer, kClientFailureCode, kNoAnswerMessage);
        return {};
    }
    if (!parseAnswerObject(text, answer)) {
        setFailure(answer, kClientFailureCode, kBadAnswerMessage);
        return {};
    }
    // The refusal stays in the answer, so the caller sees the server's own code and message. The
    // match is on exact text: "00" is refused here, though isOk accepts it.
    if (answer.errorCode() != "0") {
        return {};
    }
    return std::string(untilZero(rc4(hexToBytes(answer.get("data")), fixedKey_)));
}

bool RpcClient::readCallAnswer(std::string_view bytes, ServerAnswer& answer) const {
    if (bytes.empty()) {
        setFailure(answer, kClientFailureCode, kNoAnswerMessage);
        return false;
    }
    // A JSON text that is not an object is no answer either: it has no errcode or message to show.
    if (!parseAnswerObject(bytes, answer)) {
        setFailure(answer, kClientFailureCode, kBadAnswerMessage);
        return false;
    }
    return answer.errorCode() == "0";
}

std::string RpcClient::envelopeText(int rand, std::string_view function,
                                    const std::vector<std::string>& params) const {
    JsonValue request;
    // set adds nothing without an object node, so the reset comes before the members.
    request.reset();
    request.set("rand", std::to_string(rand));
    request.set("funname", function);
    request.set("appid", std::to_string(appId_));
    JsonArray list;
    list.reset();
    for (const std::string& param : params) {
        list.append(param);
    }
    // setChild stores a copy, so the list must be complete by now.
    request.setChild("param", list);
    return request.toText();
}

std::string RpcClient::encodeRequest(std::string_view text, std::string_view requestKey) const {
    // The second pass enciphers the hex text, not the raw bytes, so each layer doubles the length:
    // 100 bytes of text become 400 hex characters.
    const std::string inner = bytesToHex(rc4(text, fixedKey_));
    return bytesToHex(rc4(inner, requestKey));
}

std::string RpcClient::decodeData(std::string_view data, int rand) const {
    // Layers come off outermost first: the fixed key, then the key derived from this call's rand.
    const std::string middle(untilZero(rc4(hexToBytes(data), fixedKey_)));
    const std::string plain = rc4(hexToBytes(middle), answerKeyText(rand));
    return std::string(untilZero(plain));
}

std::string RpcClient::answerKeyText(int rand) const {
    int64_t product = 0;
    // Only rand values of 0 to 9999 occur, and the factor is bounded so that they cannot overflow;
    // anything else wraps instead of being undefined.
    __builtin_mul_overflow(static_cast<int64_t>(rand), answerFactor_, &product);
    // The key is the product's decimal text: rand 1234 with a factor of 7 gives "8638".
    return std::to_string(product);
}

int RpcClient::newRand() const {
    const int64_t sum = static_cast<int64_t>(clock_->tickCountMs()) + clock_->unixSeconds();
    // A tick count of 123456 at Unix second 1700000000 gives 3456; llabs keeps the result in range
    // should the sum be negative.
    return static_cast<int>(std::llabs(sum % kRandModulus));
}

std::string RpcClient::timestampText() const {
    return std::to_string(clock_->unixSeconds());
}

void RpcClient::setFailure(ServerAnswer& answer, std::string_view code, std::string_view message,
                           std::string_view data) {
    answer.reset();
    answer.set("errcode", code);
    answer.set("msg", message);
    answer.set("data", data);
}

} // namespace net
