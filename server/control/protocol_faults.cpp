#include "server/control/protocol_faults.h"

#include "server/protocol/answer.h"
#include "text/split.h"

#include <algorithm>

namespace server {
namespace {

// What bad-data puts where the enciphered JSON belongs.
constexpr std::string_view kNotJson = "<html>系统维护中</html>";

// A digest that is certainly not the file's: its first hex digit changed.
std::string wrongDigest(std::string digest) {
    if (!digest.empty()) {
        digest[0] = digest[0] == '0' ? '1' : '0';
    }
    return digest;
}

// Fewer fields are cut off; more get extra non-empty fields (an empty last field would vanish in the
// client's split).
std::string joinFields(std::vector<std::string> fields, size_t count, std::string_view separator) {
    fields.resize(count, "0");
    std::string text;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += fields[i];
    }
    return text;
}

// The text with its field `index` (from 0) in place of the one there, when it has that many.
std::string withField(std::string_view text, std::string_view separator, size_t index,
                      const std::string& field) {
    std::vector<std::string> fields = text::splitText(text, separator);
    if (index >= fields.size()) {
        return std::string(text);
    }
    fields[index] = field;
    const size_t count = fields.size();
    return joinFields(std::move(fields), count, separator);
}

} // namespace

std::optional<std::string> ProtocolFaults::initAnswer() const {
    if (!faults_.initRefuseCode) {
        return std::nullopt;
    }
    return answerText(*faults_.initRefuseCode, faults_.initRefuseMessage, "");
}

void ProtocolFaults::shapeInitRecord(nlohmann::ordered_json& record) const {
    if (faults_.initNoDrawUrl) {
        record.erase("drawurl");
    }
    if (faults_.wrongDigest) {
        record["prosha256"] = wrongDigest(record["prosha256"].get<std::string>());
    }
}

void ProtocolFaults::shapePlainData(std::string& json) const {
    if (faults_.badData) {
        json = kNotJson;
    }
}

std::string ProtocolFaults::newestText(const LotterySnapshot& snapshot) const {
    draws::DrawPair pair = snapshot.pair;
    if (faults_.staleNewest && !snapshot.previous.date.empty()) {
        // The server's answer lags one issue behind: the one before the latest, and the latest as "next".
        pair.latest = snapshot.previous;
        pair.next = draws::DrawRecord{snapshot.pair.latest.date, snapshot.pair.latest.sequence,
                                      snapshot.pair.latest.time, "", 0};
    }
    std::string newest = draws::newestDrawText(pair);
    if (faults_.newestFields) {
        newest = joinFields(text::splitText(newest, draws::kNewestDrawSeparator),
                            size_t(*faults_.newestFields), draws::kNewestDrawSeparator);
    }
    if (faults_.latestField) {
        newest = withField(newest, draws::kNewestDrawSeparator, size_t(*faults_.latestField - 1),
                           faults_.latestFieldText);
    }
    return newest;
}

int64_t ProtocolFaults::tableRows(int64_t asked) const {
    return faults_.drawRows.value_or(asked);
}

void ProtocolFaults::shapeTableLine(std::string& line) const {
    if (faults_.drawColumns) {
        line = joinFields(text::splitText(line, draws::kDrawTableSeparator), size_t(*faults_.drawColumns),
                          draws::kDrawTableSeparator);
    }
}

void ProtocolFaults::shapeTable(std::string& table, bool& inInnerJson) const {
    if (faults_.emptyTable) {
        table.clear();
    }
    if (faults_.latestField) {
        // The first line is the newest row.
        const size_t lineEnd = std::min(table.find(draws::kDrawTableLineEnd), table.size());
        table.replace(0, lineEnd,
                      withField(std::string_view(table).substr(0, lineEnd), draws::kDrawTableSeparator,
                                size_t(*faults_.latestField - 1), faults_.latestFieldText));
    }
    if (faults_.noMarks) {
        inInnerJson = false;
    }
}

void ProtocolFaults::shapeLatestIssue(std::string& issue) const {
    if (faults_.emptyLatestIssue) {
        issue.clear();
    }
}

} // namespace server
