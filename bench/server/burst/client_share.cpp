/*
 * Runs one share of the clients inside a forked child and carries its figures back to the parent
 * through a JSON file. The child drives its clients from one event loop and one tally, and writes
 * the file however the loop ended. The parent reads it with readShareOutcome, which must expect
 * the same three keys.
 */
#include "bench/server/burst/client_share.h"

#include "bench/server/burst/client_wire.h"
#include "bench/server/burst/draw_tally.h"
#include "bench/server/burst/simulated_client.h"
#include "text/files.h"

#include <csignal>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>

namespace burst {
namespace {

// Written by the signal handler and read by the loop's stop condition, hence a type that is set in
// one step and volatile.
volatile std::sig_atomic_t stopAsked = 0;

void askStop(int) {
    stopAsked = 1;
}

} // namespace

uint32_t nextSource(uint32_t address) {
    do {
        ++address;
    } while ((address & 0xFF) == 0 || (address & 0xFF) == 0xFF);
    return address;
}

int runClientShare(const RunStart& start, const ShareOrder& share) {
    struct sigaction stop {};
    stop.sa_handler = askStop; // no SA_RESTART: the loop's wait returns and sees the flag
    sigaction(SIGTERM, &stop, nullptr);

    // One connection at a time for each client.
    ExchangeLoop loop(Timeouts{}, share.clients);
    ClientWire wire(start.deployment.settings);
    const draws::LotteryCalendar calendar = start.deployment.calendar();
    DrawTally tally(share.clients);
    ClientWorld world{loop, wire, calendar, start.drawUrl, start.latestIssueUrl, tally};

    std::vector<std::unique_ptr<SimulatedClient>> clients;
    // A fixed seed makes the phases repeatable, and each client's phase falls within one tick.
    std::mt19937 phases(share.seed);
    std::uniform_int_distribution<int64_t> phase(0, SimulatedClient::kTickMs - 1);
    uint32_t source = share.firstSource;
    for (size_t i = 0; i < share.clients; ++i, source = nextSource(source)) {
        clients.push_back(std::make_unique<SimulatedClient>(world, source, phase(phases)));
        clients.back()->begin(start.held);
    }
    loop.run([&] { return stopAsked != 0 || tally.heldByAll(start.lastIssue); }, share.limitUnixMs);

    nlohmann::json outcome;
    outcome["tally"] = tally.toJson();
    outcome["answersPerSecond"] = loop.answersPerSecond();
    outcome["heldBack"] = loop.heldBack();
    std::ofstream file(share.outPath);
    file << outcome.dump();
    return file.good() ? 0 : 1;
}

bool readShareOutcome(const std::string& path, ShareOutcome& outcome) {
    const auto text = text::readWholeFile(path);
    // With exceptions off, malformed text parses to a discarded value, which is no object, so a
    // missing and a broken file both give false.
    const auto json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!json.is_object()) {
        return false;
    }
    outcome.tallyJson = json["tally"].get<std::string>();
    outcome.answersPerSecond = json["answersPerSecond"].get<std::vector<std::pair<int64_t, uint64_t>>>();
    outcome.heldBack = json["heldBack"].get<uint64_t>();
    return true;
}

} // namespace burst
