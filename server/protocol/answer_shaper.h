#pragma once
// Where the protocol's answers may be bent on purpose, before they are enciphered: for testing clients
// against a server that answers otherwise than it should (the control room's faults,
// server/control/protocol_faults.h). Each hook is given one part of an answer as made and may change it;
// the plain AnswerShaper changes nothing. Called from the threads that answer, so an implementation
// only reads its own state.

#include "draws/draw_record.h"
#include "server/lottery/lottery.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace server {

class AnswerShaper {
public:
    virtual ~AnswerShaper() = default;

    // A whole answer in place of "init"'s; nothing: "init" answers.
    virtual std::optional<std::string> initAnswer() const { return std::nullopt; }
    // The record "init" enciphers.
    virtual void shapeInitRecord(nlohmann::ordered_json& record) const { (void)record; }
    // The JSON text of every enciphered answer, just before it is enciphered.
    virtual void shapePlainData(std::string& json) const { (void)json; }
    // The newest-draw text of "newestdraw", made from the snapshot.
    virtual std::string newestText(const LotterySnapshot& snapshot) const {
        return draws::newestDrawText(snapshot.pair);
    }
    // The rows "select_draw" reads for the rows asked.
    virtual int64_t tableRows(int64_t asked) const { return asked; }
    // One line of a draw table.
    virtual void shapeTableLine(std::string& line) const { (void)line; }
    // A draw table whole; `inInnerJson`: it travels inside the inner JSON {"data": table}.
    virtual void shapeTable(std::string& table, bool& inInnerJson) const {
        (void)table;
        (void)inInnerJson;
    }
    // The latest issue as the latest-issue address says it.
    virtual void shapeLatestIssue(std::string& issue) const { (void)issue; }
};

} // namespace server
