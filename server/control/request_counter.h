#pragma once
// Counts of the requests served, for the test-control route: the total, one count per path, and one
// per protocol function ("fn:newestdraw", "fn:GETRAND" for key requests).

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace server {

class RequestCounter {
public:
    void add(const std::string& name);
    // {"total": n, "<name>": n, ...}; "total" counts the calls of countRequest.
    std::string json();
    void countRequest(const std::string& path);

private:
    std::mutex mutex_;
    uint64_t total_ = 0;
    std::map<std::string, uint64_t> counts_;
};

} // namespace server
