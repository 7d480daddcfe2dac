#include "server/lottery/draw_door.h"

#include "draws/lottery_time.h"

#include <algorithm>

namespace server {
namespace {

constexpr std::chrono::sys_days kFirstDay =
    std::chrono::year_month_day{std::chrono::year{2000}, std::chrono::month{1}, std::chrono::day{1}};
constexpr size_t kResultDigits = 5;

bool isResult(std::string_view result) {
    return result.size() == kResultDigits &&
           std::all_of(result.begin(), result.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void noteAdmitted(const StoredDraw& stored, Admission& admission) {
    const std::string issue = stored.draw.issueNumber();
    if (admission.admittedCount() == 0 || issue < admission.oldestAdmitted) {
        admission.oldestAdmitted = issue;
    }
    if (issue > admission.newestAdmitted) {
        admission.newestAdmitted = issue;
    }
    ++admission.admitted[static_cast<size_t>(stored.provenance.origin)];
}

// What the log remembers of a refusal, to say it once while a source keeps sending it.
std::string refusalKey(const RefusedDraw& refused) {
    return std::string(refusalName(refused.cause)) + "|" + refused.issue + "|" + refused.result + "|" +
           refused.detail;
}

} // namespace

std::string_view refusalName(Refusal cause) {
    static constexpr std::array<std::string_view, kRefusals.size()> kNames = {
        "early",      "not-a-day",     "sequence",  "before-2000",
        "unreadable", "contradiction", "generated", "disputed",
    };
    return kNames[static_cast<size_t>(cause)];
}

std::string refusalText(const RefusedDraw& refused) {
    const std::string draw = "第 " + (refused.issue.empty() ? std::string("？") : refused.issue) + " 期" +
                             (refused.result.empty() ? "" : " " + refused.result);
    switch (refused.cause) {
    case Refusal::Early:
        return draw + " 未到开奖时间（" + refused.detail + "），不收";
    case Refusal::NotADay:
        return draw + " 的日期不是真实的日子，不收";
    case Refusal::Sequence:
        return draw + " 的期序超出开奖时间表每天的期数（" + refused.detail + "），不收";
    case Refusal::Before2000:
        return draw + " 早于 2000-01-01，不收";
    case Refusal::Unreadable:
        return "一行无法读取（" + refused.detail + "），不收";
    case Refusal::Contradiction:
        return draw + " 与已存的开奖号码 " + refused.detail + " 不符；已存的不变";
    case Refusal::Generated:
        return draw + " 是演示服务器模拟的开奖，不收（需要时以 --accept-generated 启动）";
    case Refusal::Disputed:
        return draw + " 各来源不一致（" + refused.detail + "），暂不收";
    }
    return draw;
}

std::string admittedText(const Admission& admission) {
    if (admission.admittedCount() == 0) {
        return "没有新的开奖";
    }
    return "新增 " + std::to_string(admission.admittedCount()) + " 期（" + admission.oldestAdmitted + " 至 " +
           admission.newestAdmitted + "）";
}

DrawDoor::DrawDoor(DrawStore& store, draws::LotteryCalendar calendar, Rules rules)
    : store_(store), calendar_(std::move(calendar)), rules_(std::move(rules)),
      tally_(rules_.sourceNames.size(), rules_.agree), lastRefusals_(rules_.sourceNames.size()) {}

std::optional<Refusal> DrawDoor::judge(const draws::DrawRecord& draw, int64_t nowUnix, bool mayBeAhead,
                                       std::string& detail) const {
    const auto day = draws::parseCompactDate(draw.date);
    if (!day) {
        return Refusal::NotADay;
    }
    if (*day < kFirstDay) {
        return Refusal::Before2000;
    }
    const auto issue = calendar_.issueFromTexts(draw.date, draw.sequence);
    if (!issue) {
        detail = "每天 " + std::to_string(calendar_.issuesPerDay()) + " 期";
        return Refusal::Sequence;
    }
    if (!isResult(draw.result)) {
        detail = "开奖号码不是五位数字";
        return Refusal::Unreadable;
    }
    const int64_t dueUnix = calendar_.dueUnix(*issue);
    if (!mayBeAhead && dueUnix > nowUnix + kMostSecondsEarly) {
        detail = "应于 " + draws::localTimeText(dueUnix, calendar_.utcOffsetMinutes()) + " 开奖";
        return Refusal::Early;
    }
    return std::nullopt;
}

base::Result<void> DrawDoor::store(const std::vector<StoredDraw>& passed, bool allOrNothing,
                                   Admission& admission) {
    const auto results = store_.insertNew(passed, allOrNothing);
    if (!results) {
        return results.failure();
    }
    for (size_t i = 0; i < passed.size(); ++i) {
        const draws::DrawRecord& draw = passed[i].draw;
        switch ((*results)[i].outcome) {
        case InsertOutcome::Added:
            noteAdmitted(passed[i], admission);
            break;
        case InsertOutcome::Same:
            ++admission.alreadyStored;
            break;
        case InsertOutcome::Different:
            admission.refused.push_back(RefusedDraw{draw.issueNumber(), draw.result, Refusal::Contradiction,
                                                    (*results)[i].storedResult});
            break;
        case InsertOutcome::Withdrawn:
            break;
        }
    }
    return base::ok();
}

std::vector<StoredDraw> DrawDoor::judgeAll(const std::vector<draws::DrawRecord>& draws,
                                           const Provenance& provenance, int64_t nowUnix, bool mayBeAhead,
                                           Admission& admission) const {
    std::vector<StoredDraw> passed;
    for (const auto& draw : draws) {
        std::string detail;
        if (const auto refusal = judge(draw, nowUnix, mayBeAhead, detail)) {
            admission.refused.push_back(RefusedDraw{draw.issueNumber(), draw.result, *refusal, detail});
        } else {
            passed.push_back(StoredDraw{draw, provenance});
        }
    }
    return passed;
}

base::Result<Admission> DrawDoor::admitOwn(const std::vector<draws::DrawRecord>& made, int64_t nowUnix) {
    Admission admission;
    const auto passed = judgeAll(made, Provenance{DrawOrigin::Generated, ""}, nowUnix, true, admission);
    if (auto stored = store(passed, false, admission); !stored) {
        return stored.failure();
    }
    return admission;
}

base::Result<Admission> DrawDoor::admitFile(const std::vector<draws::DrawRecord>& read,
                                            const std::string& fileName, int64_t nowUnix) {
    Admission admission;
    const auto passed = judgeAll(read, Provenance{DrawOrigin::Imported, fileName}, nowUnix, false, admission);
    if (!admission.refused.empty()) {
        return admission;
    }
    if (auto stored = store(passed, true, admission); !stored) {
        return stored.failure();
    }
    return admission;
}

void DrawDoor::judgeRow(size_t source, const draws::FeedRow& row, int64_t nowUnix, Admission& admission,
                        std::vector<const draws::FeedRow*>& passed) {
    if (!row.draw) {
        admission.refused.push_back(RefusedDraw{row.issue, "", Refusal::Unreadable, row.problem});
        return;
    }
    const draws::DrawRecord& draw = *row.draw;
    if (row.generated && !rules_.acceptGenerated) {
        admission.refused.push_back(RefusedDraw{draw.issueNumber(), draw.result, Refusal::Generated});
        return;
    }
    std::string detail;
    auto refusal = judge(draw, nowUnix, row.generated, detail);
    if (!refusal && tally_.saidEarly(draw.issueNumber(), source, draw.result)) {
        refusal = Refusal::Early;
        detail = "开奖之前已由该来源给出";
    }
    if (refusal == Refusal::Early) {
        tally_.sayEarly(draw.issueNumber(), source, draw.result);
    }
    if (refusal) {
        admission.refused.push_back(RefusedDraw{draw.issueNumber(), draw.result, *refusal, detail});
        return;
    }
    passed.push_back(&row);
}

namespace {

std::string sourcesText(const std::vector<std::string>& names, const std::vector<size_t>& sources) {
    std::string text;
    for (const size_t source : sources) {
        text += (text.empty() ? "" : "、") + names[source];
    }
    return text;
}

std::string resultsText(const std::vector<std::string>& names, const std::vector<Dispute>& disputes,
                        const std::string& issue) {
    for (const Dispute& dispute : disputes) {
        if (dispute.issue != issue) {
            continue;
        }
        std::string text;
        for (const auto& [result, sources] : dispute.results) {
            text += (text.empty() ? "" : "；") + result + " 来自 " + sourcesText(names, sources);
        }
        return text;
    }
    return {};
}

} // namespace

base::Result<void> DrawDoor::tallyRows(size_t source, const std::vector<const draws::FeedRow*>& passed,
                                       int64_t nowUnix, Admission& admission,
                                       std::vector<StoredDraw>& agreed) {
    if (passed.empty()) {
        return base::ok();
    }
    std::vector<std::string> issues;
    issues.reserve(passed.size());
    for (const draws::FeedRow* row : passed) {
        issues.push_back(row->draw->issueNumber());
    }
    const auto stored = store_.resultsOf(issues);
    if (!stored) {
        return stored.failure();
    }
    for (const draws::FeedRow* row : passed) {
        const draws::DrawRecord& draw = *row->draw;
        const std::string issue = draw.issueNumber();
        if (const auto at = stored->find(issue); at != stored->end()) {
            tally_.sayStored(issue, source, draw.result, at->second, nowUnix);
            if (at->second == draw.result) {
                ++admission.alreadyStored;
            } else {
                admission.refused.push_back(
                    RefusedDraw{issue, draw.result, Refusal::Contradiction, at->second});
            }
            continue;
        }
        if (const auto agreement = tally_.sayNew(issue, source, draw.result, row->generated, nowUnix)) {
            const DrawOrigin origin = agreement->generated ? DrawOrigin::Generated : DrawOrigin::Relayed;
            agreed.push_back(
                StoredDraw{draw, Provenance{origin, sourcesText(rules_.sourceNames, agreement->sources)}});
        } else if (tally_.disputed(issue)) {
            admission.refused.push_back(RefusedDraw{issue, draw.result, Refusal::Disputed});
        }
    }
    return base::ok();
}

void DrawDoor::markFirstSeen(size_t source, Admission& admission) {
    std::set<std::string> seen;
    const std::vector<Dispute> open = tally_.disputes();
    for (RefusedDraw& refused : admission.refused) {
        if (refused.cause == Refusal::Disputed) {
            refused.detail = resultsText(rules_.sourceNames, open, refused.issue);
        }
        const std::string key = refusalKey(refused);
        refused.firstSeen = !lastRefusals_[source].contains(key);
        seen.insert(key);
    }
    lastRefusals_[source] = std::move(seen);
}

base::Result<Admission> DrawDoor::admitAnswer(size_t source, const std::vector<draws::FeedRow>& rows,
                                              int64_t nowUnix) {
    std::lock_guard lock(mutex_);
    auto admission = weighAnswer(source, rows, nowUnix);
    publishDisputes();
    return admission;
}

base::Result<Admission> DrawDoor::weighAnswer(size_t source, const std::vector<draws::FeedRow>& rows,
                                              int64_t nowUnix) {
    Admission admission;
    tally_.beginAnswer(source);
    std::vector<const draws::FeedRow*> passed;
    for (const auto& row : rows) {
        judgeRow(source, row, nowUnix, admission, passed);
    }
    std::vector<StoredDraw> agreed;
    auto weighed = tallyRows(source, passed, nowUnix, admission, agreed);
    if (weighed) {
        weighed = store(agreed, false, admission);
    }
    if (!weighed) {
        return weighed.failure(); // the words stay as they were; the next answer says them again
    }
    std::set<std::string> contradicted; // stored meanwhile by another process, with another result
    for (const RefusedDraw& refused : admission.refused) {
        if (refused.cause == Refusal::Contradiction) {
            contradicted.insert(refused.issue);
        }
    }
    for (const StoredDraw& draw : agreed) {
        if (!contradicted.contains(draw.draw.issueNumber())) {
            tally_.stored(draw.draw.issueNumber(), draw.draw.result, nowUnix);
        }
    }
    tally_.endAnswer(source, nowUnix);
    markFirstSeen(source, admission);
    return admission;
}

base::Result<std::string> DrawDoor::correct(const std::string& issueNumber, const std::string& result,
                                            int64_t nowUnix) {
    constexpr size_t kIssueDigits = 11;
    constexpr size_t kDateDigits = 8;
    const bool digits =
        std::all_of(issueNumber.begin(), issueNumber.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (issueNumber.size() != kIssueDigits || !digits) {
        return base::fail("期号应为 11 位数字：" + issueNumber);
    }
    if (!isResult(result)) {
        return base::fail("开奖号码应为 5 位数字：" + result);
    }
    const draws::DrawRecord draw{issueNumber.substr(0, kDateDigits), issueNumber.substr(kDateDigits), "",
                                 result, 0};
    std::string detail;
    if (const auto refusal = judge(draw, nowUnix, false, detail)) {
        return base::fail(refusalText(RefusedDraw{issueNumber, result, *refusal, detail}));
    }
    std::lock_guard lock(mutex_);
    return store_.replaceResult(issueNumber, result);
}

void DrawDoor::publishDisputes() {
    auto open = std::make_shared<const std::vector<Dispute>>(tally_.disputes());
    std::lock_guard lock(publishedMutex_);
    published_ = std::move(open);
}

std::shared_ptr<const std::vector<Dispute>> DrawDoor::publishedDisputes() const {
    std::lock_guard lock(publishedMutex_);
    return published_;
}

std::vector<Dispute> DrawDoor::disputes() const {
    return *publishedDisputes();
}

size_t DrawDoor::openDisputes() const {
    return publishedDisputes()->size();
}

} // namespace server
