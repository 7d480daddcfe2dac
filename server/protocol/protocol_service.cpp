#include "server/protocol/protocol_service.h"

#include "draws/lottery_time.h"
#include "net/cipher.h"
#include "server/protocol/answer.h"
#include "server/publish/http_metrics.h"
#include "server/routes.h"
#include "text/digest.h"
#include "text/number.h"

#include <algorithm>
#include <cstdint>
#include <openssl/crypto.h>
#include <optional>

namespace server {

ProtocolService::ProtocolService(const net::DeploySettings& deploy, Lottery& lottery, RequestKeys& keys,
                                 const ReleaseFile* release)
    : deploy_(deploy), lottery_(lottery), keys_(keys), release_(release) {}

void ProtocolService::observe(const std::string& name) const {
    // Calling an empty std::function throws, so an observer that was never set is skipped.
    if (observer_) {
        observer_(name);
    }
}

std::string ProtocolService::answer(std::string_view body, const std::string& peer,
                                    const std::string& baseUrl) {
    Reply made = reply(body, peer, baseUrl);
    // Slow work runs here on the calling thread, so this may block where reply() would not.
    return made.slow ? made.slow() : std::move(made.text);
}

std::string ProtocolService::latestIssue() const {
    std::string latest = lottery_.current()->pair.latest.issueNumber();
    shaper_->shapeLatestIssue(latest);
    return latest;
}

ProtocolService::Reply ProtocolService::reply(std::string_view body, const std::string& peer,
                                              const std::string& baseUrl) {
    switch (classifyBody(body)) {
    case BodyKind::KeyRequest:
        return {answerKeyRequest(peer)};
    case BodyKind::Call:
        return answerCall(body, peer, baseUrl);
    case BodyKind::Unknown:
        break;
    }
    return {errorAnswer(ErrorCode::BadRequest)};
}

// Until this is called both pointers lead to uncounted_, so refusals can be counted without a null
// test. Afterwards they point into `metrics`, which must outlive the service.
void ProtocolService::countRefusalsIn(Metrics& metrics) {
    keysTooFast_ = &metrics.counter(kRefusalsFamily, kRefusalsHelp, {{"limit", "key_rate"}});
    keysFull_ = &metrics.counter(kRefusalsFamily, kRefusalsHelp, {{"limit", "key_table"}});
}

std::string ProtocolService::answerKeyRequest(const std::string& peer) {
    observe("fn:GETRAND");
    KeyRefusal refusal = KeyRefusal::None;
    const auto key = keys_.issue(peer, lottery_.now(), &refusal);
    if (refusal == KeyRefusal::TooFast) {
        keysTooFast_->add();
    } else if (refusal == KeyRefusal::Full) {
        keysFull_->add();
    }
    if (!key) {
        // Only a failing random source is the server's own error; the client is told of the two
        // limits with the same Busy code, and just the counters tell them apart.
        return errorAnswer(refusal == KeyRefusal::NoRandom ? ErrorCode::Internal : ErrorCode::Busy);
    }
    return successAnswer(encipherRequestKey(*key, deploy_.fixedKey));
}

ProtocolService::Reply ProtocolService::answerCall(std::string_view body, const std::string& peer,
                                                   const std::string& baseUrl) {
    // Read once, so that finding the candidate keys and spending the matching one judge expiry by
    // the same moment.
    const int64_t nowUnix = lottery_.now();
    const DecodedCall call = decodeCall(body, keys_.candidates(peer, nowUnix), deploy_.fixedKey);
    switch (call.error) {
    case CallError::NotHex:
        return {errorAnswer(ErrorCode::BadRequest)};
    case CallError::NoMatchingKey:
        return {errorAnswer(ErrorCode::BadKey)};
    // A bad envelope still means that a key matched, so it goes on to spend that key before it is
    // refused below.
    case CallError::BadEnvelope:
    case CallError::None:
        break;
    }
    // The key is spent even when the envelope inside is bad; a second call racing for it loses.
    if (!keys_.consume(peer, call.key, nowUnix)) {
        return {errorAnswer(ErrorCode::BadKey)};
    }
    if (call.error == CallError::BadEnvelope) {
        return {errorAnswer(ErrorCode::BadRequest)};
    }
    // Reported before dispatch() looks at it, so the observer also sees names of no function and
    // calls with a wrong token. Calls refused above are not reported.
    observe("fn:" + call.envelope.function);
    return dispatch(call.envelope, baseUrl);
}

ProtocolService::Reply ProtocolService::dispatch(const Envelope& envelope, const std::string& baseUrl) {
    const std::string& name = envelope.function;
    // Handled apart from the table because it needs the base address and asks for no access token.
    if (name == "init") {
        return {init(envelope, baseUrl)};
    }
    using Handler = std::string (ProtocolService::*)(const Envelope&);
    struct Function {
        std::string_view name;
        Handler handler;
        bool mayBlock; // reads the store or replays draws
    };
    // A new function that reads the store or replays draws must be marked true here, or it would
    // run on the thread that called reply().
    static const Function kWithToken[] = {
        {"newestdraw", &ProtocolService::newestDraw, false},
        {"getInit", &ProtocolService::initData, false},
        {"select_draw", &ProtocolService::recentDraws, true},
        {"select_draw_date", &ProtocolService::drawsOfDay, true},
        {"getforecast", &ProtocolService::forecasts, true},
    };
    for (const Function& function : kWithToken) {
        if (function.name != name) {
            continue;
        }
        // Checked before any work is handed out, so a wrong token is answered at once. An unknown
        // name gets UnknownFunction whatever its token.
        if (!tokenAccepted(envelope.params)) {
            return {errorAnswer(ErrorCode::BadToken)};
        }
        if (function.mayBlock) {
            // The envelope is copied because the caller's is gone by the time the work runs.
            // `this` is not kept alive by it, so the service must outlive every pending reply.
            return {"", [this, envelope, handler = function.handler] { return (this->*handler)(envelope); }};
        }
        return {(this->*function.handler)(envelope)};
    }
    return {errorAnswer(ErrorCode::UnknownFunction)};
}

bool ProtocolService::tokenAccepted(const std::vector<std::string>& params) const {
    // With no token configured every call is accepted, even one without parameters.
    if (deploy_.accessToken.empty()) {
        return true;
    }
    // front() on an empty vector is undefined, so this test must come first.
    if (params.empty()) {
        return false;
    }
    // Digests of equal length, compared in constant time, so the comparison tells nothing of the token.
    const std::string expected = text::sha256Hex(deploy_.accessToken);
    const std::string given = text::sha256Hex(params.front());
    return CRYPTO_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

std::string ProtocolService::encipheredAnswer(const nlohmann::ordered_json& data, int rand) const {
    std::string plain = jsonText(data);
    shaper_->shapePlainData(plain);
    return successAnswer(encipherData(plain, rand, deploy_.answerFactor, deploy_.fixedKey));
}

std::string ProtocolService::init(const Envelope& envelope, const std::string& baseUrl) {
    if (auto instead = shaper_->initAnswer()) {
        return std::move(*instead);
    }
    nlohmann::ordered_json record;
    record["drawurl"] = baseUrl + std::string(kDrawPath);
    record["newphase"] = baseUrl + std::string(kLatestIssuePath);
    record["advert1"] = baseUrl + std::string(kPanelPath);
    // Whether the draws are made up (a demonstration's) or real; clients that do not know it ignore it.
    record["drawsource"] = lottery_.drawsMadeUp() ? "generated" : "real";
    if (release_ != nullptr) {
        record["version"] = release_->version();
        record["proupurl"] = baseUrl + std::string(kReleasePrefix) + net::urlEscape(release_->fileName());
        record["prosha256"] = release_->sha256();
        record["prosignature"] = release_->signature();
    } else {
        record["version"] = "";
        record["proupurl"] = "";
        record["prosha256"] = "";
        record["prosignature"] = "";
    }
    shaper_->shapeInitRecord(record);
    return encipheredAnswer(record, envelope.rand);
}

std::string ProtocolService::newestDraw(const Envelope& envelope) {
    const auto snapshot = lottery_.current();
    if (snapshot->pair.latest.date.empty()) {
        return errorAnswer(ErrorCode::Internal);
    }
    nlohmann::ordered_json data;
    data["data"] = shaper_->newestText(*snapshot);
    return encipheredAnswer(data, envelope.rand);
}

std::string ProtocolService::initData(const Envelope& envelope) {
    // The drawn and the coming issue are read from one snapshot, so the sentence cannot mix two
    // states.
    const auto snapshot = lottery_.current();
    const auto& latest = snapshot->pair.latest;
    const auto& next = snapshot->pair.next;
    nlohmann::ordered_json data;
    data["data"] = "欢迎使用开奖服务。第" + latest.issueNumber() + "期开奖号码 " + latest.result + "，第" +
                   next.issueNumber() + "期预计于 " + next.time + " 开奖。";
    return encipheredAnswer(data, envelope.rand);
}

std::string ProtocolService::drawTableAnswer(const std::vector<draws::DrawRecord>& newestFirst) const {
    std::string table;
    for (size_t i = 0; i < newestFirst.size(); ++i) {
        if (i > 0) {
            table += draws::kDrawTableLineEnd;
        }
        std::string line = draws::drawTableLine(newestFirst[i]);
        shaper_->shapeTableLine(line);
        table += line;
    }
    bool inInnerJson = true;
    shaper_->shapeTable(table, inInnerJson);
    if (!inInnerJson) {
        return successAnswer(table);
    }
    // The table travels as the JSON text {"data": table} inside the string "data".
    nlohmann::ordered_json inner;
    inner["data"] = table;
    return successAnswer(jsonText(inner));
}

std::string ProtocolService::recentDraws(const Envelope& envelope) {
    const auto asked =
        envelope.params.size() > 1 ? text::readWholeNumber(envelope.params[1], 0, INT32_MAX) : std::nullopt;
    if (!asked) {
        return errorAnswer(ErrorCode::BadParameter);
    }
    const int64_t count = shaper_->tableRows(*asked);
    const auto stored = lottery_.draws().newest(static_cast<int>(std::min<int64_t>(count, kMaxTableRows)));
    if (!stored) {
        return errorAnswer(ErrorCode::Internal);
    }
    return drawTableAnswer(recordsOf(*stored));
}

std::string ProtocolService::drawsOfDay(const Envelope& envelope) {
    const auto day = envelope.params.size() > 1 ? draws::parseDashedDate(envelope.params[1]) : std::nullopt;
    if (!day) {
        return errorAnswer(ErrorCode::BadParameter);
    }
    const auto stored = lottery_.draws().ofDate(draws::compactDateText(*day));
    if (!stored) {
        return errorAnswer(ErrorCode::Internal);
    }
    return drawTableAnswer(recordsOf(*stored));
}

std::string ProtocolService::forecasts(const Envelope& envelope) {
    constexpr size_t kNamesFrom = 2; // after the token and the text
    // Two leading parameters and 16 names make 18, which is accepted; 19 is refused before any
    // forecast is made.
    if (envelope.params.size() > kNamesFrom + kMaxForecastNames) {
        return errorAnswer(ErrorCode::BadParameter);
    }
    // Made an object explicitly: with no names asked for, a default value would serialise as null
    // instead of {}.
    nlohmann::ordered_json members = nlohmann::ordered_json::object();
    for (size_t i = kNamesFrom; i < envelope.params.size(); ++i) {
        const std::string& planName = envelope.params[i];
        // A name given twice is forecast twice but fills one member. Without a forecast source
        // each name gets an empty text.
        members[planName] = forecastSource_ ? forecastSource_(planName) : std::string();
    }
    return successAnswer(jsonText(members));
}

} // namespace server
