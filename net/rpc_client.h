#pragma once
// The enciphered request envelope for one server address. A call is a key request ("DATA=GETRAND?"
// with the time) followed by one POST of "DATA=" and the envelope {rand, funname, appid, param}, URL
// escaped and enciphered twice with RC4 (fixed key, then the request key), written as hex. Answers are
// JSON {errcode, msg, data}; data is either plain or hex of RC4 under the fixed key of hex of RC4 under
// the answer key (rand × answer factor). Every failure found here leaves errcode "9999" and one of the
// messages below in the answer; one for want of an answer also the transport's cause.

#include "clock/clock.h"
#include "net/deploy.h"
#include "net/http_transport.h"
#include "net/json_array.h"
#include "net/json_value.h"
#include "net/server_answer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace net {

inline constexpr std::string_view kClientFailureCode = "9999";
inline constexpr std::string_view kNoAnswerMessage = "服务器访问失败!";
inline constexpr std::string_view kBadAnswerMessage = "服务器访问错误!";
inline constexpr std::string_view kBadDataMessage = "服务器访问错误!2";
// A failure for want of an answer carries the transport's cause (http_transport.h) in this member too.
inline constexpr std::string_view kTransportCauseMember = "cause";
// The cause of an exchange that went through but brought an empty body.
inline constexpr std::string_view kEmptyAnswerCause = "应答为空";

// The transport's cause in a failure for want of an answer; empty for an answer that came (a refusal,
// a body that is no answer).
std::string transportCauseOf(const ServerAnswer& answer);

class RpcClient {
public:
    // The fixed key and the answer factor come from the operator's deployment settings. The clock gives
    // the key request's time and the call's random number; it outlives the client.
    explicit RpcClient(const DeploySettings& deploy, const clocks::Clock& clock = clocks::systemClock());

    void setup(std::string url, int32_t appId);
    const std::string& url() const { return url_; }
    void setTimeouts(const HttpTimeouts& timeouts) { timeouts_ = timeouts; }

    // callWithList over the parameters up to (not including) the first empty one.
    bool call(ServerAnswer& answer, std::string_view function, const std::vector<std::string>& params,
              bool plainData = false);
    // exchange, then the answer's "data" (when not empty) parsed as the answer: as it stands when
    // plainData is set, else deciphered by decodeData. An empty data keeps the outer answer.
    bool callWithList(ServerAnswer& answer, std::string_view function, const std::vector<std::string>& params,
                      bool plainData = false);
    // Key request and envelope POST; `raw` gets the answer text and `rand` the call's random number.
    // True when the answer is a JSON object with errcode "0".
    bool exchange(std::string& raw, std::string_view function, const std::vector<std::string>& params,
                  int& rand, ServerAnswer& answer);

    // The key request: the request key, or "" with the failure (or the server's refusal) in the answer.
    std::string fetchRequestKey(ServerAnswer& answer);

    // The parts of an exchange after the transport, fed with the answer bytes.
    std::string readKeyAnswer(std::string_view bytes, ServerAnswer& answer) const;
    bool readCallAnswer(std::string_view bytes, ServerAnswer& answer) const;
    // The part of callWithList after the exchange: the answer's data (when not empty) becomes the answer.
    bool takeAnswerData(ServerAnswer& answer, int rand, bool plainData) const;

    // The envelope as sent: {"rand", "funname", "appid", "param"}, all strings.
    std::string envelopeText(int rand, std::string_view function,
                             const std::vector<std::string>& params) const;
    // hex(RC4(hex(RC4(text, fixed key)), request key)).
    std::string encodeRequest(std::string_view text, std::string_view requestKey) const;
    // The inverse of the answer data's two layers, up to the first zero byte.
    std::string decodeData(std::string_view data, int rand) const;
    std::string answerKeyText(int rand) const;
    // Last four decimal digits of (tick count + Unix seconds): 0 to 9999.
    int newRand() const;
    // The key request's time: plain Unix seconds in decimal.
    std::string timestampText() const;

    static void setFailure(ServerAnswer& answer, std::string_view code, std::string_view message,
                           std::string_view data = {});

private:
    std::string fixedKey_;
    int64_t answerFactor_ = 0;
    const clocks::Clock* clock_;
    std::string url_;
    int32_t appId_ = 0;
    HttpTimeouts timeouts_;
};

} // namespace net
