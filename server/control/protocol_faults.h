#pragma once
// The protocol's faults on demand (faults.h) as the protocol's answer shaper (answer_shaper.h): what the
// enciphered answers say is bent before they are enciphered, so the client reads a misbehaving server
// through the real ciphers.

#include "server/control/faults.h"
#include "server/protocol/answer_shaper.h"

namespace server {

class ProtocolFaults final : public AnswerShaper {
public:
    explicit ProtocolFaults(const Faults& faults) : faults_(faults) {}

    std::optional<std::string> initAnswer() const override;
    void shapeInitRecord(nlohmann::ordered_json& record) const override;
    void shapePlainData(std::string& json) const override;
    std::string newestText(const LotterySnapshot& snapshot) const override;
    int64_t tableRows(int64_t asked) const override;
    void shapeTableLine(std::string& line) const override;
    void shapeTable(std::string& table, bool& inInnerJson) const override;
    void shapeLatestIssue(std::string& issue) const override;

private:
    const Faults faults_;
};

} // namespace server
