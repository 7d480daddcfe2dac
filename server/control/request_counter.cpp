/*
 * Keeps named tallies and a grand total behind one mutex. Paths and other names share one map, and
 * only countRequest raises the total, so the named counts can add up to more than it.
 */
#include "server/control/request_counter.h"

#include "server/protocol/answer.h"

#include <nlohmann/json.hpp>

namespace server {

void RequestCounter::add(const std::string& name) {
    std::lock_guard lock(mutex_);
    ++counts_[name];
}

void RequestCounter::countRequest(const std::string& path) {
    std::lock_guard lock(mutex_);
    ++total_;
    ++counts_[path];
}

std::string RequestCounter::json() {
    std::lock_guard lock(mutex_);
    nlohmann::ordered_json counts;
    counts["total"] = total_;
    for (const auto& [name, count] : counts_) {
        counts[name] = count;
    }
    return jsonText(counts);
}

} // namespace server
