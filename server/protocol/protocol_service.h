#pragma once
// The protocol functions behind the POST addresses: the key request and the six functions of the
// enciphered envelope. Works on bodies and answer texts only, so it runs without HTTP. Its answers may be
// bent on purpose through an AnswerShaper (answer_shaper.h); none is, unless one is set.

#include "draws/draw_record.h"
#include "net/deploy.h"
#include "server/lottery/lottery.h"
#include "server/protocol/answer_shaper.h"
#include "server/protocol/request_decoder.h"
#include "server/protocol/request_keys.h"
#include "server/publish/metrics.h"
#include "server/publish/release_file.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class ProtocolService {
public:
    // The forecast the plans issue for a plan name after the newest draw; empty for an unknown name.
    using ForecastSource = std::function<std::string(const std::string& planName)>;
    // Told "fn:GETRAND" for each key request and "fn:" + name for each call that was deciphered.
    using CallObserver = std::function<void(const std::string& name)>;

    static constexpr int kMaxTableRows = 2000;
    // Plan names one "getforecast" may ask for: each may cost a replay of the latest draws.
    static constexpr size_t kMaxForecastNames = 16;

    ProtocolService(const net::DeploySettings& deploy, Lottery& lottery, RequestKeys& keys,
                    const ReleaseFile* release);

    void setForecastSource(ForecastSource source) { forecastSource_ = std::move(source); }
    // Before the first answer; the shaper outlives the service.
    void setShaper(const AnswerShaper& shaper) { shaper_ = &shaper; }
    void setCallObserver(CallObserver observer) { observer_ = std::move(observer); }
    // Counts the key requests refused by the keys' limits in the registry's refusals.
    void countRefusalsIn(Metrics& metrics);

    // The answer to one POST body from `peer`, or, when making it may block (the store's draw tables,
    // a forecast), the work that makes it, for a thread that may wait. The key request, "init",
    // "newestdraw", "getInit" and every refusal are answered from memory at once.
    struct Reply {
        std::string text;
        std::function<std::string()> slow; // when set, it makes the answer instead of `text`
    };
    Reply reply(std::string_view body, const std::string& peer, const std::string& baseUrl);
    // reply() made whole. `baseUrl` is the base of the addresses "init" announces.
    std::string answer(std::string_view body, const std::string& peer, const std::string& baseUrl);
    // The latest issue as the latest-issue address says it, from memory.
    std::string latestIssue() const;

private:
    std::string answerKeyRequest(const std::string& peer);
    Reply answerCall(std::string_view body, const std::string& peer, const std::string& baseUrl);
    Reply dispatch(const Envelope& envelope, const std::string& baseUrl);

    std::string init(const Envelope& envelope, const std::string& baseUrl);
    std::string newestDraw(const Envelope& envelope);
    std::string initData(const Envelope& envelope);
    std::string recentDraws(const Envelope& envelope);
    std::string drawsOfDay(const Envelope& envelope);
    std::string forecasts(const Envelope& envelope);

    bool tokenAccepted(const std::vector<std::string>& params) const;
    std::string encipheredAnswer(const nlohmann::ordered_json& data, int rand) const;
    std::string drawTableAnswer(const std::vector<draws::DrawRecord>& newestFirst) const;
    void observe(const std::string& name) const;

    net::DeploySettings deploy_;
    Lottery& lottery_;
    RequestKeys& keys_;
    const ReleaseFile* release_;
    AnswerShaper asMade_;
    const AnswerShaper* shaper_ = &asMade_;
    ForecastSource forecastSource_;
    CallObserver observer_;
    Counter uncounted_;
    Counter* keysTooFast_ = &uncounted_;
    Counter* keysFull_ = &uncounted_;
};

} // namespace server
