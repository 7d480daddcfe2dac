#include "tests/server/support/local_upstream.h"

#include <nlohmann/json.hpp>

namespace servertest {

LocalUpstream::LocalUpstream()
    : server_([this](const std::string&) {
          std::lock_guard lock(mutex_);
          return answer_;
      }) {}

void LocalUpstream::answerWith(std::optional<std::string> answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
}

std::string feedText(const std::vector<FeedRowText>& rows, size_t padBytes) {
    nlohmann::ordered_json feed;
    if (padBytes > 0) {
        feed["info"] = std::string(padBytes, 'x');
    }
    feed["data"] = nlohmann::ordered_json::array();
    for (const auto& [issue, result, origin] : rows) {
        std::string opencode;
        for (const char digit : result) {
            opencode += (opencode.empty() ? "" : ",") + std::string(1, digit);
        }
        nlohmann::ordered_json row = {{"expect", issue}, {"opencode", opencode}};
        if (!origin.empty()) {
            row["origin"] = origin;
        }
        feed["data"].push_back(std::move(row));
    }
    return feed.dump();
}

std::string feedAnswer(const std::vector<FeedRowText>& rows) {
    return nettest::RawHttpServer::response(200, feedText(rows), "application/json");
}

} // namespace servertest
