#include "server/publish/dispute_list.h"

#include "draws/lottery_time.h"
#include "server/protocol/answer.h"

namespace server {

std::string disputesJson(const std::vector<Dispute>& disputes, const std::vector<std::string>& sourceNames,
                         int utcOffsetMinutes) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Dispute& dispute : disputes) {
        nlohmann::ordered_json item;
        item["issue"] = dispute.issue;
        item["stored"] = dispute.stored ? nlohmann::ordered_json(*dispute.stored) : nlohmann::ordered_json();
        const auto resultsJson = [&](const std::vector<Dispute::Result>& given, bool withTimes) {
            nlohmann::ordered_json results = nlohmann::ordered_json::array();
            for (const Dispute::Result& result : given) {
                nlohmann::ordered_json names = nlohmann::ordered_json::array();
                for (const size_t source : result.sources) {
                    names.push_back(sourceNames.at(source));
                }
                results.push_back({{"result", result.result}, {"sources", std::move(names)}});
                if (withTimes) {
                    results.back()["firstseen"] =
                        draws::localTimeText(result.firstSeenUnix, utcOffsetMinutes);
                }
            }
            return results;
        };
        item["results"] = resultsJson(dispute.results, false);
        item["early"] = resultsJson(dispute.early, true);
        item["firstseen"] = draws::localTimeText(dispute.firstSeenUnix, utcOffsetMinutes);
        list.push_back(std::move(item));
    }
    nlohmann::ordered_json answer;
    answer["disputes"] = std::move(list);
    return jsonText(answer);
}

} // namespace server
