/*
 * Turns the figures of a burst run into a text for people and a JSON document for programs, both
 * returned as strings. Each form walks the draws of the report and asks a draw's figures how long
 * given shares of the clients took to hold it. The figures are reached through a pointer that is
 * not checked, so it must be set for each draw. CPU and memory use and the exchanges held back
 * appear in the text alone.
 */
#include "bench/server/burst/burst_report.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace burst {
namespace {

// Paired by index with kShareNames, and the loops run to the size of this array, so a new share
// needs its name at the same place. The names also end up in JSON keys, such as "heldMs50%".
constexpr double kShares[] = {0.5, 0.99, 1.0};
constexpr const char* kShareNames[] = {"50%", "99%", "100%"};

// An empty value means the share was not reached; 1260 ms gives "1.3 s".
std::string seconds(std::optional<int64_t> ms) {
    if (!ms) {
        return "never";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(*ms) / 1000.0);
    return text;
}

std::string mebibytes(int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string failuresText(const DrawFigures& figures) {
    if (figures.failedCalls() == 0) {
        return "none";
    }
    std::string text;
    // Slot 0 is not counted as a kind of failure, so the listing starts at 1. Kinds with a count
    // of zero are left out here, while reportJson writes them too.
    for (int kind = 1; kind < kFailureKinds; ++kind) {
        if (const uint64_t count = figures.failures[static_cast<size_t>(kind)]; count > 0) {
            text += (text.empty() ? "" : ", ") + std::string(failureName(Failure(kind))) + " " +
                    std::to_string(count);
        }
    }
    return text;
}

std::string usageText(const RunReport& report, const WindowUsage& usage) {
    std::string text;
    // Stops at the shorter of the two lists. peakResidentBytes is read with the same index and no
    // check of its own, so it must be at least as long as cpuSeconds.
    for (size_t i = 0; i < report.processes.size() && i < usage.cpuSeconds.size(); ++i) {
        char line[160];
        std::snprintf(line, sizeof line, "%s%s: CPU %.2f s, peak memory %s", text.empty() ? "" : "; ",
                      report.processes[i].label.c_str(), usage.cpuSeconds[i],
                      mebibytes(usage.peakResidentBytes[i]).c_str());
        text += line;
    }
    return text;
}

} // namespace

std::string reportText(const RunReport& report) {
    std::string text;
    for (const DrawReport& draw : report.draws) {
        const DrawFigures& figures = *draw.figures;
        text += "draw " + figures.issue + ": " + std::to_string(figures.heldMs.size()) + " of " +
                std::to_string(report.clients) + " clients hold it;";
        for (size_t i = 0; i < std::size(kShares); ++i) {
            // The share is taken of all clients in the run, not of those counted as holders just
            // above.
            text += std::string(i == 0 ? " " : ", ") + kShareNames[i] + " in " +
                    seconds(figures.heldWithinMs(kShares[i], report.clients));
        }
        text += "\n  failed calls: " + failuresText(figures);
        if (figures.resultsDiffer) {
            text += "; CLIENTS SAW TWO RESULTS";
        }
        text += "\n  peak " + std::to_string(draw.peakAnswersPerSecond) + " answers/s";
        if (!report.processes.empty()) {
            text += "; " + usageText(report, draw.usage);
        }
        text += "\n";
    }
    text += "most failed polls in a row of one client: " + std::to_string(report.mostFailedPollsInARow) +
            "; draws that went backwards: " + std::to_string(report.wentBackwards) + "\n";
    if (report.heldBack > 0) {
        text += std::to_string(report.heldBack) +
                " exchanges waited for a free descriptor (the open-files limit is below the clients)\n";
    }
    return text;
}

std::string reportJson(const RunReport& report) {
    nlohmann::ordered_json json;
    json["clients"] = report.clients;
    json["draws"] = nlohmann::ordered_json::array();
    for (const DrawReport& draw : report.draws) {
        const DrawFigures& figures = *draw.figures;
        nlohmann::ordered_json entry;
        entry["issue"] = figures.issue;
        entry["held"] = figures.heldMs.size();
        for (size_t i = 0; i < std::size(kShares); ++i) {
            const auto ms = figures.heldWithinMs(kShares[i], report.clients);
            // Whole milliseconds, or null where the text form says "never". The number is wrapped
            // because the two branches need a common type.
            entry[std::string("heldMs") + kShareNames[i]] = ms ? nlohmann::ordered_json(*ms) : nullptr;
        }
        entry["failedCalls"] = figures.failedCalls();
        for (int kind = 1; kind < kFailureKinds; ++kind) {
            // The first access creates the "failures" object, and each kind gets a key even at
            // zero, so the keys are the same for every draw.
            entry["failures"][failureName(Failure(kind))] = figures.failures[static_cast<size_t>(kind)];
        }
        entry["resultsDiffer"] = figures.resultsDiffer;
        entry["peakAnswersPerSecond"] = draw.peakAnswersPerSecond;
        json["draws"].push_back(std::move(entry));
    }
    json["wentBackwards"] = report.wentBackwards;
    json["mostFailedPollsInARow"] = report.mostFailedPollsInARow;
    return json.dump(2) + "\n";
}

} // namespace burst
