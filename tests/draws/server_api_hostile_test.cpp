// ServerApi against a hostile answerer on a loopback port: answers built to cost the client time or
// memory.
#include "draws/server_api.h"
#include "tests/net/envelope_helpers.h"
#include "tests/net/raw_http_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nettest::RawHttpServer;

const std::string kRequestKey = "request-key-002";

net::DeploySettings hostileDeploy() {
    net::DeploySettings deploy;
    deploy.fixedKey = "1aa2bb3cc4dd5ee";
    deploy.answerFactor = 4099;
    return deploy;
}

// Serves the key request and "init" as a server would, and every other call with `callAnswer`.
class HostileAnswerer {
public:
    explicit HostileAnswerer(std::string callAnswer)
        : callAnswer_(std::move(callAnswer)),
          server_([this](const std::string& request) { return answer(request); }) {}

    draws::ServerApi connectedApi() {
        draws::ServerApi api(deploy_);
        EXPECT_TRUE(api.connect(server_.url("/appinit.php"), 1011)) << api.lastError();
        return api;
    }

private:
    std::optional<std::string> answer(const std::string& request) const {
        if (auto answer = nettest::keyOrInitAnswer(deploy_, kRequestKey, request, server_.url("/draw"))) {
            return answer;
        }
        return RawHttpServer::response(200, callAnswer_, "application/json");
    }

    net::DeploySettings deploy_ = hostileDeploy();
    std::string callAnswer_;
    RawHttpServer server_;
};

// {"errcode":0,"msg":"","data":DATA} with the data as a JSON string.
std::string successWithData(const std::string& data) {
    nlohmann::ordered_json answer;
    answer["errcode"] = 0;
    answer["msg"] = "";
    answer["data"] = data;
    return answer.dump();
}

// An object of that many members read in quadratic time took minutes; read in linear time it is a
// moment, well inside the test's time limit.
TEST(HostileAnswers, AnAnswerWithHundredsOfThousandsOfMembersIsReadWhole) {
    constexpr int kMembers = 400'000;
    std::string object = "{";
    for (int i = 0; i < kMembers; ++i) {
        object += (i > 0 ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v" + std::to_string(i) + "\"";
    }
    object += ",\"k7\":\"again\"}";
    HostileAnswerer answerer(successWithData(object));
    draws::ServerApi api = answerer.connectedApi();

    std::vector<std::string> values;
    ASSERT_TRUE(api.fetchForecasts("", {"k0", "k7", "k399999", "missing"}, values));
    EXPECT_EQ(values, (std::vector<std::string>{"v0", "again", "v399999", ""}));
    EXPECT_EQ(api.drawAnswer().size(), static_cast<size_t>(kMembers)) << "a repeated key keeps one place";
}

// The draw table inside a "select_draw" answer: 60 draws, then two million empty lines (12 MiB as
// they travel, each line end escaped twice).
TEST(HostileAnswers, ADrawTableOfLineBreaksIsReadOnlyAsFarAsAsked) {
    constexpr size_t kEmptyLines = 2 * 1024 * 1024;
    std::string table;
    for (int i = 0; i < 60; ++i) {
        char sequence[4];
        std::snprintf(sequence, sizeof sequence, "%03d", 60 - i);
        table += "20250101|+|" + std::string(sequence) + "|+|2025-01-01 10:00:00|+|12345|+|7\r\n";
    }
    table.reserve(table.size() + 2 * kEmptyLines);
    for (size_t i = 0; i < kEmptyLines; ++i) {
        table += "\r\n";
    }
    nlohmann::ordered_json inner;
    inner["data"] = table;
    HostileAnswerer answerer(successWithData(inner.dump()));
    draws::ServerApi api = answerer.connectedApi();

    draws::DrawTable rows;
    ASSERT_TRUE(api.fetchRecentDraws(50, rows)) << api.lastError();
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(rows[49][1], "011");
    EXPECT_EQ(api.lastAnsweredRows(), 60u + kEmptyLines) << "the lines beyond are counted, not read";
}

TEST(HostileAnswers, ATableHeadStopsAfterTheRowsAsked) {
    const struct {
        const char* text;
        size_t maxRows;
        size_t lines;
        size_t rows;
    } cases[] = {
        {"a|+|b\r\nc|+|d\r\ne|+|f", 2, 3, 2},
        {"a|+|b\r\nc|+|d\r\n", 2, 2, 2},
        {"a\r\n\r\n\r\n", 2, 3, 2},
        {"a|+|b", 5, 1, 1},
        {"", 5, 0, 0},
        {"\r\n", 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        draws::DrawTable table;
        EXPECT_EQ(draws::parseDrawTableHead(c.text, c.maxRows, table), c.lines);
        EXPECT_EQ(table.size(), c.rows);
    }
}

} // namespace
