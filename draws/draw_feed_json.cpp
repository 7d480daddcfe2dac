// The feed JSON form of the draw-file reader, read as a stream of parser events: only the five members
// of each draw are kept, so memory stays with the draws read, and nesting is bounded. A row that cannot
// be read is passed over to its end, so that a collector that reads row by row goes on after it.
#include "draws/draw_file_rows.h"

#include <array>
#include <nlohmann/json.hpp>

namespace draws::drawfile {
namespace {

using Json = nlohmann::json;

constexpr size_t kMostErrorDetailBytes = 160;
constexpr size_t kResultDigits = 5;

// The order matters: the five draw members come last and in the order of kNames, because
// isDrawMember() compares with Expect and slotOf() subtracts it.
enum class Member { Other, Data, Expect, Opencode, Opentime, Seedbase, Origin };
constexpr size_t kDrawMembers = 5; // expect, opencode, opentime, seedbase, origin
constexpr std::string_view kGeneratedOrigin = "generated";

// "5,3,6,6,5" as "53665"; empty when the text is not five digits separated by commas.
std::string resultOfOpencode(std::string_view opencode) {
    // Even positions must hold digits and odd ones commas, so "10,3" fails at its second
    // character. The length test at the end catches what the loop lets through: "5,3,6,6," has 8
    // characters where five digits need 9.
    std::string result;
    for (size_t i = 0; i < opencode.size(); ++i) {
        const char c = opencode[i];
        const bool digitPlace = i % 2 == 0;
        if (digitPlace ? (c < '0' || c > '9') : c != ',') {
            return {};
        }
        if (digitPlace) {
            result.push_back(c);
        }
    }
    return opencode.size() == 2 * kResultDigits - 1 ? result : std::string();
}

class FeedEvents final : public nlohmann::json_sax<Json> {
public:
    explicit FeedEvents(DrawCollector& collector) : collector_(collector) {}

    bool sawData() const { return sawData_; }

    // A null is stored as no value, so the member reads as if it were absent.
    bool null() override { return scalar(std::nullopt); }
    bool boolean(bool value) override { return scalar(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return scalar(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(std::to_string(value)); }
    // Keeps the number's own text; going through the double could change its digits.
    bool number_float(number_float_t, const string_t& text) override { return scalar(text); }
    bool string(string_t& value) override { return scalar(std::move(value)); }
    bool binary(binary_t&) override { return scalar("binary"); }

    bool key(string_t& name) override {
        // A key counts at the two depths that have members of interest, and not inside a skipped
        // container, where the same names may occur without meaning.
        if (depth_ == kTopDepth && skipBelow_ == 0) {
            member_ = name == "data" ? Member::Data : Member::Other;
        } else if (depth_ == kDrawDepth && skipBelow_ == 0) {
            member_ = drawMember(name);
        }
        return true;
    }

    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        // "[json.exception.parse_error.101] parse error at line 1, column 7: ...": the part after the tag.
        std::string_view detail = error.what();
        if (const size_t tagEnd = detail.find("] "); tagEnd != std::string_view::npos) {
            detail.remove_prefix(tagEnd + 2);
        }
        return collector_.failText("不是 JSON：" + std::string(detail.substr(0, kMostErrorDetailBytes)) +
                                   (detail.size() > kMostErrorDetailBytes ? "…" : ""));
    }

private:
    static constexpr int32_t kTopDepth = 1;  // inside the outer object
    static constexpr int32_t kDataDepth = 2; // inside the data array
    static constexpr int32_t kDrawDepth = 3; // inside one draw

    static Member drawMember(std::string_view name) {
        if (name == "expect") {
            return Member::Expect;
        }
        if (name == "opencode") {
            return Member::Opencode;
        }
        if (name == "opentime") {
            return Member::Opentime;
        }
        if (name == "origin") {
            return Member::Origin;
        }
        return name == "seedbase" ? Member::Seedbase : Member::Other;
    }

    static size_t slotOf(Member member) {
        // Expect gives slot 0 and Origin slot 4. Call it for a draw member only: for Other or Data
        // the subtraction would wrap round.
        return static_cast<size_t>(member) - static_cast<size_t>(Member::Expect);
    }

    RowPlace place() const { return RowPlace{RowPlace::Kind::DataIndex, drawIndex_}; }
    const char* memberName() const {
        constexpr std::array<const char*, kDrawMembers> kNames = {"expect", "opencode", "opentime",
                                                                  "seedbase", "origin"};
        return kNames[slotOf(member_)];
    }
    bool isDrawMember() const { return member_ >= Member::Expect; }

    bool open(bool isObject) {
        if (++depth_ > kMostJsonDepth) {
            return collector_.failText("JSON 嵌套超过 " + std::to_string(kMostJsonDepth) + " 层");
        }
        if (skipBelow_ != 0) {
            return true;
        }
        switch (depth_) {
        case kTopDepth:
            return isObject || collector_.failText("JSON 不是对象");
        case kDataDepth:
            return openInTop(isObject);
        case kDrawDepth:
            return openInData(isObject);
        default:
            skipBelow_ = depth_; // a value of another member: its content does not matter
            if (depth_ == kDrawDepth + 1 && isDrawMember() && rowProblem_.empty()) {
                rowProblem_ = std::string(memberName()) + " 既不是文本也不是数字";
            }
            return true;
        }
    }

    bool openInTop(bool isObject) {
        if (member_ != Member::Data) {
            skipBelow_ = depth_;
            return true;
        }
        if (isObject || sawData_) {
            return collector_.failText(sawData_ ? "data 出现了两次" : "data 不是数组");
        }
        sawData_ = true;
        return true;
    }

    bool openInData(bool isObject) {
        if (!isObject) {
            skipBelow_ = depth_;
            return notAnObject();
        }
        // Cleared as each draw opens; otherwise a draw without a seedbase, say, would take over
        // the one of the row before.
        for (auto& value : values_) {
            value.reset();
        }
        rowProblem_.clear();
        member_ = Member::Other;
        return true;
    }

    // A row of the data array that is not an object.
    bool notAnObject() {
        const bool goOn = collector_.fail(place(), "不是对象");
        ++drawIndex_;
        return goOn;
    }

    bool close() {
        // The depth of the container that is ending. With skipBelow_ at 4, the end of a nested
        // container at 5 changes nothing, and the end at 4 lifts the skip. That end also returns
        // here, so an array standing in for a draw, reported when it opened, never reaches
        // finishDraw().
        const int32_t closing = depth_--;
        if (skipBelow_ != 0) {
            if (closing == skipBelow_) {
                skipBelow_ = 0;
            }
            return true;
        }
        if (closing == kDrawDepth) {
            return finishDraw();
        }
        return true;
    }

    bool finishDraw() {
        const auto text = [&](Member member) -> std::string_view {
            const auto& value = values_[slotOf(member)];
            return value ? std::string_view(*value) : std::string_view();
        };
        const RowPlace here = place();
        ++drawIndex_;
        member_ = Member::Other;
        std::string_view result = text(Member::Opencode);
        if (rowProblem_.empty() && !result.empty()) {
            result_ = resultOfOpencode(result);
            if (result_.empty()) {
                rowProblem_ = "opencode " + quoted(result) + " 不是以逗号分隔的 5 位数字";
            }
            result = result_;
        }
        if (!rowProblem_.empty()) {
            return collector_.fail(here, rowProblem_, text(Member::Expect));
        }
        return collector_.addIssueRow(here, text(Member::Expect), result, text(Member::Opentime),
                                      text(Member::Seedbase), text(Member::Origin) == kGeneratedOrigin);
    }

    bool scalar(std::optional<std::string> value) {
        if (skipBelow_ != 0) {
            return true;
        }
        switch (depth_) {
        case 0:
            return collector_.failText("JSON 不是对象");
        case kTopDepth:
            return member_ != Member::Data || collector_.failText("data 不是数组");
        case kDataDepth:
            return notAnObject();
        default:
            if (isDrawMember()) {
                values_[slotOf(member_)] = std::move(value);
            }
            return true;
        }
    }

    DrawCollector& collector_;
    int32_t depth_ = 0;     // containers open around the next event
    int32_t skipBelow_ = 0; // when not 0: the depth of a container whose content is passed over
    Member member_ = Member::Other;
    bool sawData_ = false;
    size_t drawIndex_ = 0;
    std::array<std::optional<std::string>, kDrawMembers> values_; // null: absent
    std::string rowProblem_; // what makes the row being read unreadable; empty while it reads
    std::string result_;
};

} // namespace

bool readFeedJson(std::string_view text, DrawCollector& collector) {
    FeedEvents events(collector);
    if (!Json::sax_parse(text.begin(), text.end(), &events)) {
        return false;
    }
    return events.sawData() || collector.failText("JSON 中没有 data 数组");
}

} // namespace draws::drawfile
