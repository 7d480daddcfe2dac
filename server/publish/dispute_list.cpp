/*
 * Turns the open disputes into the JSON text of one answer, keeping the order they are given in. A
 * dispute holds its sources as indexes, and these are resolved here against the name list, so both
 * arguments must describe the same sources in the same order.
 */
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
        // A default-made JSON value is null, so the key stays present when nothing is stored.
        item["stored"] = dispute.stored ? nlohmann::ordered_json(*dispute.stored) : nlohmann::ordered_json();
        nlohmann::ordered_json results = nlohmann::ordered_json::array();
        for (const auto& [result, sources] : dispute.results) {
            nlohmann::ordered_json names = nlohmann::ordered_json::array();
            for (const size_t source : sources) {
                // at() throws on an index beyond the names.
                names.push_back(sourceNames.at(source));
            }
            results.push_back({{"result", result}, {"sources", std::move(names)}});
        }
        item["results"] = std::move(results);
        item["firstseen"] = draws::localTimeText(dispute.firstSeenUnix, utcOffsetMinutes);
        list.push_back(std::move(item));
    }
    nlohmann::ordered_json answer;
    answer["disputes"] = std::move(list);
    return jsonText(answer);
}

} // namespace server
