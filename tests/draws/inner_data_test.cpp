#include "draws/server_api.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using draws::ServerApi;

// A draw answer as a JSON writer produces it: the inner object's text inside the string "data".
std::string drawAnswerRaw(const std::string& table) {
    nlohmann::ordered_json inner{{"data", table}};
    nlohmann::ordered_json outer{{"errcode", 0}, {"msg", ""}, {"data", inner.dump()}};
    return outer.dump();
}

TEST(ExtractInnerData, TakesTheTextBetweenTheMarksAndRestoresLineEnds) {
    const std::string table = "20170204|+|054|+|2017-02-04 13:00:00|+|06738|+|123\r\n"
                              "20170204|+|053|+|2017-02-04 12:50:00|+|91234|+|77";
    const std::string raw = drawAnswerRaw(table);
    EXPECT_EQ(raw.find("\r"), std::string::npos);
    EXPECT_EQ(ServerApi::extractInnerData(raw), table);
    EXPECT_EQ(ServerApi::findInnerData(drawAnswerRaw("")), "");
}

TEST(ExtractInnerData, ReadsExactlyThePositionsOfTheMarks) {
    struct Case {
        const char* raw;
        std::optional<std::string> inner;
    };
    const Case cases[] = {
        // Escapes other than the doubled line end stay as they are.
        {R"({"data":"{\"data\":\"a\\\"b\\r\\nc\"}"})", std::string(R"(a\\\"b)") + "\r\nc"},
        // The first start mark and the last end mark count.
        {R"(data\":\"x"}"data\":\"y\"}")", std::string(R"(x"}"data\":\"y)")},
        {R"({"errcode":0,"msg":"","data":""})", std::nullopt},
        {R"({"data":"{\"data\":\"abc)", std::nullopt},
        {R"("}"{"data":"{\"data\":\"abc)", std::nullopt},
        {R"(data\":"}")", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(ServerApi::findInnerData(c.raw), c.inner);
        EXPECT_EQ(ServerApi::extractInnerData(c.raw), c.inner.value_or(""));
    }
}

} // namespace
