#pragma once
// What GET /healthz tells a load balancer: whether this server should be given clients. It is healthy
// while its store answers a reader (a connection of the check's own, opened afresh, so that a store
// lost or spoiled on disk shows even though the server's own connection still has it open), holds a
// draw to show, and the newest draw is not late by more than the limit.

#include "server/lottery/lottery.h"

#include <cstdint>
#include <string>

namespace server {

struct Health {
    bool healthy = false;
    std::string text; // one line for whoever reads the answer
};

Health checkHealth(Lottery& lottery, const std::string& databasePath, int64_t lateAfterSeconds);

} // namespace server
