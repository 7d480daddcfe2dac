/*
 * Decides which draws may enter the store, whether made here, read from a file or sent by an
 * upstream, and records in an Admission what was stored, already there or refused. Each path
 * judges its draws before storing them; an upstream's rows also pass the tally, which holds a
 * result back until enough sources agree. mutex_ is held while an answer is weighed, and
 * publishedMutex_ covers only the snapshot of disputes, so that its readers need not wait for the
 * store. recallEarlyWords refills a new tally with the early words kept in the store.
 */
#include "server/lottery/draw_door.h"

#include "draws/draw_record.h"
#include "draws/lottery_time.h"

#include <algorithm>

namespace server {
namespace {

// The earliest day judge accepts; an older date is refused as Before2000.
constexpr std::chrono::sys_days kFirstDay =
    std::chrono::year_month_day{std::chrono::year{2000}, std::chrono::month{1}, std::chrono::day{1}};
// Issue numbers are compared as text. That gives the order in time because the date comes first
// and the digits have a fixed width: "20261214120" sorts before "20261215001".
void noteAdmitted(const StoredDraw& stored, Admission& admission) {
    const std::string issue = stored.draw.issueNumber();
    // admittedCount() is zero only for the first draw, which sets the oldest whatever it is. The
    // count must therefore go up after this test, not before it.
    if (admission.admittedCount() == 0 || issue < admission.oldestAdmitted) {
        admission.oldestAdmitted = issue;
    }
    if (issue > admission.newestAdmitted) {
        admission.newestAdmitted = issue;
    }
    // The origin's numeric value is the index, so `admitted` needs a place for every DrawOrigin.
    ++admission.admitted[static_cast<size_t>(stored.provenance.origin)];
}

// What the log remembers of a refusal, to say it once while a source keeps sending it.
std::string refusalKey(const RefusedDraw& refused) {
    // The detail is part of the key, so a refusal whose explanation changes, such as a dispute in
    // which another source now gives a number, counts as a new one.
    return std::string(refusalName(refused.cause)) + "|" + refused.issue + "|" + refused.result + "|" +
           refused.detail;
}

} // namespace

// tally_ and lastRefusals_ are sized from rules_, not from the parameter, which has been moved
// from by then. Members are initialised in the order of their declaration, so rules_ must be
// declared before both. A source is known by its index in sourceNames throughout.
DrawDoor::DrawDoor(DrawStore& store, draws::LotteryCalendar calendar, Rules rules)
    : store_(store), calendar_(std::move(calendar)), rules_(std::move(rules)),
      tally_(rules_.sourceNames.size(), rules_.agree), lastRefusals_(rules_.sourceNames.size()) {}

std::optional<Refusal> DrawDoor::judge(const draws::DrawRecord& draw, int64_t nowUnix, bool mayBeAhead,
                                       std::string& detail) const {
    // The checks run from the date to the time and the first failure decides. The due time can
    // only be worked out once date and sequence have given an issue, so that check comes last.
    // `detail` is filled only where the cause alone would say too little.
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
    if (!draws::isDrawResult(draw.result)) {
        detail = "开奖号码不是五位数字";
        return Refusal::Unreadable;
    }
    const int64_t dueUnix = calendar_.dueUnix(*issue);
    // A draw due exactly kMostSecondsEarly from now still passes; one second more is refused.
    // mayBeAhead skips this check alone, and the others still hold.
    if (!mayBeAhead && dueUnix > nowUnix + kMostSecondsEarly) {
        detail = "应于 " + draws::localTimeText(dueUnix, calendar_.utcOffsetMinutes()) + " 开奖";
        return Refusal::Early;
    }
    return std::nullopt;
}

// `admission` is added to, not reset, so the refusals judgeAll put there stay. Only a failure of
// the store itself is returned as a failure; a contradiction is an entry in `refused`.
base::Result<void> DrawDoor::store(const std::vector<StoredDraw>& passed, bool allOrNothing,
                                   Admission& admission) {
    const auto results = store_.insertNew(passed, allOrNothing);
    if (!results) {
        return results.failure();
    }
    // The results stand in the order of the draws passed in, so index i means the same draw in
    // both lists.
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
            // The detail carries the result already in the store, so a message can show both
            // numbers.
            admission.refused.push_back(RefusedDraw{draw.issueNumber(), draw.result, Refusal::Contradiction,
                                                    (*results)[i].storedResult});
            break;
        // A withdrawn draw is counted neither as admitted nor as refused.
        case InsertOutcome::Withdrawn:
            break;
        }
    }
    return base::ok();
}

// Goes through all the draws without stopping at the first refusal, so the admission lists every
// bad one.
std::vector<StoredDraw> DrawDoor::judgeAll(const std::vector<draws::DrawRecord>& draws,
                                           const std::function<Provenance(size_t)>& provenanceOf,
                                           int64_t nowUnix, bool mayBeAhead, Admission& admission) const {
    std::vector<StoredDraw> passed;
    for (size_t i = 0; i < draws.size(); ++i) {
        const draws::DrawRecord& draw = draws[i];
        std::string detail;
        if (const auto refusal = judge(draw, nowUnix, mayBeAhead, detail)) {
            admission.refused.push_back(RefusedDraw{draw.issueNumber(), draw.result, *refusal, detail});
        } else {
            // The index given to provenanceOf is the place in `draws`, not in `passed`. After one
            // refusal the two differ, and admitFile's `generated` flags follow the first.
            passed.push_back(StoredDraw{draw, provenanceOf(i)});
        }
    }
    return passed;
}

base::Result<Admission> DrawDoor::admitOwn(const std::vector<draws::DrawRecord>& made, int64_t nowUnix) {
    Admission admission;
    const auto madeHere = [](size_t) { return Provenance{DrawOrigin::Generated, ""}; };
    // Draws made here are not held to the clock: `true` lets them be ahead of their due time.
    const auto passed = judgeAll(made, madeHere, nowUnix, true, admission);
    // Not all or nothing: one draw that contradicts the store does not keep the others out.
    if (auto stored = store(passed, false, admission); !stored) {
        return stored.failure();
    }
    return admission;
}

base::Result<Admission> DrawDoor::admitFile(const std::vector<draws::DrawRecord>& read,
                                            const std::string& fileName, int64_t nowUnix,
                                            const std::vector<bool>& generated) {
    Admission admission;
    const auto ofTheFile = [&](size_t i) {
        // A list of flags shorter than the rows is allowed; rows beyond its end count as imported.
        const bool madeUp = i < generated.size() && generated[i];
        return Provenance{madeUp ? DrawOrigin::Generated : DrawOrigin::Imported, fileName};
    };
    const auto passed = judgeAll(read, ofTheFile, nowUnix, false, admission);
    // One refused row keeps the whole file out: with 1 bad row in 100, the store is not touched
    // and the caller gets the refusals.
    if (!admission.refused.empty()) {
        return admission;
    }
    // All or nothing again, this time for what only the store can find, such as a different result
    // already stored.
    if (auto stored = store(passed, true, admission); !stored) {
        return stored.failure();
    }
    return admission;
}

void DrawDoor::judgeRow(size_t source, const draws::FeedRow& row, const AnswerTime& time,
                        Admission& admission, std::vector<const draws::FeedRow*>& passed,
                        std::vector<EarlyWord>& newEarly) {
    if (!row.draw) {
        admission.refused.push_back(RefusedDraw{row.issue, "", Refusal::Unreadable, row.problem});
        return;
    }
    const draws::DrawRecord& draw = *row.draw;
    // This comes before judge, so an unwanted simulated row is refused without leaving an early
    // word behind.
    if (row.generated && !rules_.acceptGenerated) {
        admission.refused.push_back(RefusedDraw{draw.issueNumber(), draw.result, Refusal::Generated});
        return;
    }
    std::string detail;
    // A simulated row that the rules accept may be ahead of its due time; any other row may not.
    auto refusal = judge(draw, time.earlierUnix(), row.generated, detail);
    // A row can be refused although its time has come: if this source gave the same result before
    // the draw was due, repeating it later does not make it count.
    if (!refusal && tally_.saidEarly(draw.issueNumber(), source, draw.result)) {
        refusal = Refusal::Early;
        detail = "开奖之前已由该来源给出";
    } else if (refusal == Refusal::Early) {
        noteEarly(source, draw, time, newEarly);
    }
    if (refusal) {
        admission.refused.push_back(RefusedDraw{draw.issueNumber(), draw.result, *refusal, detail});
        return;
    }
    // Only the address is kept, so the rows must stay where they are until tallyRows is done.
    // weighAnswer holds them by reference for that long.
    passed.push_back(&row);
}

// A row refused as early is the source's early word only when it was early by the source's own clock
// too: a relay whose clock runs slow refuses honest rows, and takes them once its clock is right.
void DrawDoor::noteEarly(size_t source, const draws::DrawRecord& draw, const AnswerTime& time,
                         std::vector<EarlyWord>& newEarly) const {
    // judge finds the issue before it can answer Early, so this lookup is expected to succeed; the
    // test guards the dereference below.
    const auto issue = calendar_.issueFromTexts(draw.date, draw.sequence);
    if (!issue) {
        return;
    }
    const EarlyWord word{draw.issueNumber(), source, draw.result, calendar_.dueUnix(*issue), time.nowUnix};
    // The same margin as in judge, but measured on the source's clock. The tally has its own say
    // on whether the word may be remembered.
    if (word.dueUnix > time.sourceUnix() + kMostSecondsEarly && tally_.mayRememberEarly(word, time.nowUnix)) {
        newEarly.push_back(word);
    }
}

base::Result<void> DrawDoor::keepEarly(const std::vector<EarlyWord>& newEarly, int64_t nowUnix) {
    if (newEarly.empty()) {
        return base::ok();
    }
    std::vector<KeptEarlyWord> kept;
    kept.reserve(newEarly.size());
    for (const EarlyWord& word : newEarly) {
        // Kept under the source's name, not its index: the index depends on the order of the
        // sources in this run, and recallEarlyWords looks the name up again.
        kept.push_back(KeptEarlyWord{word.issue, rules_.sourceNames[word.source], word.result, word.dueUnix,
                                     word.firstSeenUnix});
    }
    // The store comes first. If it fails, the tally has not heard the words either, so memory and
    // store do not drift apart.
    if (auto stored = store_.keepEarlyWords(kept, nowUnix - kEarlyWordsKeptSeconds); !stored) {
        return stored;
    }
    for (const EarlyWord& word : newEarly) {
        tally_.sayEarly(word);
    }
    return base::ok();
}

// A new tally knows no early words, so this has to run before the first answer is weighed;
// otherwise a result given too early before a restart could count afterwards. The words keep the
// time they were first seen.
base::Result<void> DrawDoor::recallEarlyWords(int64_t nowUnix) {
    std::lock_guard lock(mutex_);
    const auto kept = store_.earlyWords(nowUnix - kEarlyWordsKeptSeconds);
    if (!kept) {
        return kept.failure();
    }
    for (const KeptEarlyWord& word : *kept) {
        const auto& names = rules_.sourceNames;
        const auto named = std::find(names.begin(), names.end(), word.source);
        if (named != names.end()) { // a source no longer asked has nothing more to say
            tally_.sayEarly(EarlyWord{word.issue, static_cast<size_t>(named - names.begin()), word.result,
                                      word.dueUnix, word.firstSeenUnix});
        }
    }
    publishDisputes();
    return base::ok();
}

namespace {

// Joins the names with "、" and puts none before the first.
std::string sourcesText(const std::vector<std::string>& names, const std::vector<size_t>& sources) {
    std::string text;
    for (const size_t source : sources) {
        text += (text.empty() ? "" : "、") + names[source];
    }
    return text;
}

// Gives the text of one issue's dispute, in the form "12345 来自 A、B；67890 来自 C", or an empty text
// when the issue is not on the list.
std::string resultsText(const std::vector<std::string>& names, const std::vector<Dispute>& disputes,
                        const std::string& issue) {
    for (const Dispute& dispute : disputes) {
        if (dispute.issue != issue) {
            continue;
        }
        std::string text;
        for (const Dispute::Result& given : dispute.results) {
            text += (text.empty() ? "" : "；") + given.result + " 来自 " + sourcesText(names, given.sources);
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
    // Asks for all the issues at once, before any row reaches the tally, so a failing store leaves
    // this answer's rows unsaid.
    const auto stored = store_.resultsOf(issues);
    if (!stored) {
        return stored.failure();
    }
    for (const draws::FeedRow* row : passed) {
        const draws::DrawRecord& draw = *row->draw;
        const std::string issue = draw.issueNumber();
        if (const auto at = stored->find(issue); at != stored->end()) {
            // For a stored issue the source's word is only noted against the stored result; it
            // never goes to sayNew and so cannot be stored again.
            tally_.sayStored(issue, source, draw.result, at->second, nowUnix);
            if (at->second == draw.result) {
                ++admission.alreadyStored;
            } else {
                admission.refused.push_back(
                    RefusedDraw{issue, draw.result, Refusal::Contradiction, at->second});
            }
            continue;
        }
        // A row that brings no agreement and is not disputed leaves no mark in the admission: it
        // waits for other sources. When there is agreement, the provenance names all the sources
        // that took part.
        if (const auto agreement = tally_.sayNew(issue, source, draw.result, row->generated, nowUnix)) {
            const DrawOrigin origin = agreement->generated ? DrawOrigin::Generated : DrawOrigin::Relayed;
            agreed.push_back(
                StoredDraw{draw, Provenance{origin, sourcesText(rules_.sourceNames, agreement->sources)}});
        } else if (tally_.disputed(issue)) {
            // No detail yet: markFirstSeen adds it when the whole answer is in the tally.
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
            // The detail has to be filled in before the key is made, because it is part of the
            // key.
            refused.detail = resultsText(rules_.sourceNames, open, refused.issue);
        }
        const std::string key = refusalKey(refused);
        refused.firstSeen = !lastRefusals_[source].contains(key);
        seen.insert(key);
    }
    // Replaces the old set instead of adding to it. A refusal in answers 1 and 2 is new only in
    // the first; if answer 3 lacks it and answer 4 has it again, it counts as new once more.
    lastRefusals_[source] = std::move(seen);
}

base::Result<Admission> DrawDoor::admitAnswer(size_t source, const std::vector<draws::FeedRow>& rows,
                                              int64_t nowUnix, std::optional<int64_t> answerDateUnix) {
    std::lock_guard lock(mutex_);
    auto admission = weighAnswer(source, rows, AnswerTime{nowUnix, answerDateUnix});
    // Runs after a failed answer too, and still under mutex_, because it reads the tally.
    publishDisputes();
    return admission;
}

base::Result<Admission> DrawDoor::weighAnswer(size_t source, const std::vector<draws::FeedRow>& rows,
                                              const AnswerTime& time) {
    const int64_t nowUnix = time.nowUnix;
    Admission admission;
    // endAnswer is reached only when every step below succeeds; a failure returns without it.
    tally_.beginAnswer(source);
    std::vector<const draws::FeedRow*> passed;
    std::vector<EarlyWord> newEarly;
    for (const auto& row : rows) {
        judgeRow(source, row, time, admission, passed, newEarly);
    }
    std::vector<StoredDraw> agreed;
    // Each step runs only if the one before it succeeded, and the first failure is what the caller
    // gets.
    auto weighed = keepEarly(newEarly, nowUnix);
    if (weighed) {
        weighed = tallyRows(source, passed, nowUnix, admission, agreed);
    }
    if (weighed) {
        weighed = store(agreed, false, admission);
    }
    if (!weighed) {
        return weighed.failure(); // the words stay as they were; the next answer says them again
    }
    std::set<std::string> contradicted; // stored meanwhile by another process, with another result
    // Contradictions found by tallyRows are in this list as well, but they do no harm here: a row
    // found stored there never enters `agreed`.
    for (const RefusedDraw& refused : admission.refused) {
        if (refused.cause == Refusal::Contradiction) {
            contradicted.insert(refused.issue);
        }
    }
    for (const StoredDraw& draw : agreed) {
        if (!contradicted.contains(draw.draw.issueNumber())) {
            // Reached both for draws just added and for those another process stored with the same
            // result.
            tally_.stored(draw.draw.issueNumber(), draw.draw.result, nowUnix);
        }
    }
    tally_.endAnswer(source, nowUnix);
    // Comes after endAnswer so that the dispute texts show the tally with this answer complete.
    markFirstSeen(source, admission);
    return admission;
}

base::Result<std::string> DrawDoor::correct(const std::string& issueNumber, const std::string& result,
                                            int64_t nowUnix) {
    constexpr size_t kIssueDigits = 11;
    constexpr size_t kDateDigits = 8;
    const bool digits =
        std::all_of(issueNumber.begin(), issueNumber.end(), [](char c) { return c >= '0' && c <= '9'; });
    // The length and the digits must be checked before the split below, which relies on fixed
    // positions.
    if (issueNumber.size() != kIssueDigits || !digits) {
        return base::fail("期号应为 11 位数字：" + issueNumber);
    }
    if (!draws::isDrawResult(result)) {
        return base::fail("开奖号码应为 5 位数字：" + result);
    }
    // "20261214053" becomes the date "20261214" and the sequence "053", so that judge can apply
    // the same rules as for any other draw.
    const draws::DrawRecord draw{issueNumber.substr(0, kDateDigits), issueNumber.substr(kDateDigits), "",
                                 result, 0};
    std::string detail;
    if (const auto refusal = judge(draw, nowUnix, false, detail)) {
        return base::fail(refusalText(RefusedDraw{issueNumber, result, *refusal, detail}));
    }
    // Taken only now: the checks above use just the arguments and the calendar.
    std::lock_guard lock(mutex_);
    return store_.replaceResult(issueNumber, result);
}

// An issue listed for an early word alone: whether it is stored is the store's to say. Left unknown
// when the store cannot say now; the next answer looks again.
void DrawDoor::fillInStored(std::vector<Dispute>& disputes) {
    std::vector<std::string> unknown;
    for (const Dispute& dispute : disputes) {
        // Issues whose stored result the tally already knows are not asked about again.
        if (!dispute.stored && !dispute.early.empty()) {
            unknown.push_back(dispute.issue);
        }
    }
    if (unknown.empty()) {
        return;
    }
    const auto stored = store_.resultsOf(unknown);
    if (!stored) {
        return;
    }
    // Goes over all the disputes, but only the issues asked for above can be found in the answer.
    for (Dispute& dispute : disputes) {
        if (const auto at = stored->find(dispute.issue); at != stored->end()) {
            dispute.stored = at->second;
        }
    }
}

// The caller holds mutex_. The list is built, store query included, before publishedMutex_ is
// taken, so that lock covers only the exchange of the pointer.
void DrawDoor::publishDisputes() {
    std::vector<Dispute> disputes = tally_.disputes();
    fillInStored(disputes);
    auto open = std::make_shared<const std::vector<Dispute>>(std::move(disputes));
    std::lock_guard lock(publishedMutex_);
    published_ = std::move(open);
}

// Hands out a share of the current list. A later publication replaces the pointer and not the
// list, so a reader may go on using what it got. disputes() and openDisputes() dereference it
// unchecked, so published_ must never be null.
std::shared_ptr<const std::vector<Dispute>> DrawDoor::publishedDisputes() const {
    std::lock_guard lock(publishedMutex_);
    return published_;
}

std::vector<Dispute> DrawDoor::disputes() const {
    return *publishedDisputes();
}

// Counts every entry of the snapshot, including issues listed only for an early word.
size_t DrawDoor::openDisputes() const {
    return publishedDisputes()->size();
}

} // namespace server
