#pragma once
// The one door every draw comes in by, wherever it comes from: made here, read from an operator's file,
// relayed from upstream feeds, or corrected by the operator. It applies every rule, keeps each draw's
// origin, and says why it refuses; the sources only fetch and read.
//
// The rules:
//   time is a witness  no result before its draw: a draw whose issue is due, by the timetable in lottery
//                      time, more than kMostSecondsEarly after now is refused (early). Made-up draws a
//                      relay takes are exempt (their demonstration pace runs ahead of the calendar). A
//                      relayed row is judged by the earlier of the relay's clock and its answer's Date;
//                      a result a source published early (by its own Date too) stays refused from that
//                      source for that issue, across answers that leave it out and restarts (the store
//                      keeps it: source_tally.h)
//   a real issue       a real calendar day (not-a-day), a sequence from 1 to the timetable's N
//                      (sequence), no day before 2000-01-01 (before-2000)
//   never overwrite    a stored result is never replaced by a draw that comes in (contradiction); only
//                      the operator's correction changes one
//   made up stays      a draw whose row says it was made up is kept made up (generated), whatever door
//                      it comes by: no draw is stored with an origin stronger than the one it came with
//   relayed rows       a row that cannot be read (unreadable); a made-up row, unless the relay takes them
//                      (generated); with several sources a result comes in once K of them give it, and an
//                      issue they disagree on is held (disputed) until K agree
// An operator's file is all or nothing; a relayed answer is taken row by row, each bad row set aside.
// Thread-safe: the relay's sources, the lottery's own draws and the figures call it from their threads.

#include "base/result.h"
#include "draws/draw_file.h"
#include "draws/lottery_calendar.h"
#include "server/lottery/draw_origin.h"
#include "server/lottery/draw_store.h"
#include "server/lottery/refusal.h"
#include "server/lottery/source_tally.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// How long before its due time a draw may come (clocks differ a little).
inline constexpr int64_t kMostSecondsEarly = 120;

class DrawDoor {
public:
    struct Rules {
        std::vector<std::string> sourceNames; // a relay's sources, as logs and disputes name them
        int agree = 1;                        // sources that must give the same result
        bool acceptGenerated = false;         // a relay takes made-up rows (and keeps them made up)
    };

    DrawDoor(DrawStore& store, draws::LotteryCalendar calendar, Rules rules);

    // The draws this server made: every rule but the time's, each stored unless its issue is.
    base::Result<Admission> admitOwn(const std::vector<draws::DrawRecord>& made, int64_t nowUnix);
    // An operator's file: every draw, or (one refused) none. Each keeps the file's name; those whose
    // rows say they were made up (`generated`, as draws::DrawFileRead has it) are kept made up.
    base::Result<Admission> admitFile(const std::vector<draws::DrawRecord>& read, const std::string& fileName,
                                      int64_t nowUnix, const std::vector<bool>& generated = {});
    // One answer of the relay's source `source`, row by row, as of `nowUnix`. Earliness is judged by
    // the earlier of this clock and the answer's Date (`answerDateUnix`, when it has one), and a row
    // early by the answer's Date too (by this clock when it has none) is the source's early word.
    base::Result<Admission> admitAnswer(size_t source, const std::vector<draws::FeedRow>& rows,
                                        int64_t nowUnix,
                                        std::optional<int64_t> answerDateUnix = std::nullopt);
    // Recalls the early words the store keeps of the relay's sources (after a restart).
    base::Result<void> recallEarlyWords(int64_t nowUnix);

    // The operator's correction of a stored draw, under the same rules of time and issue: the old result.
    // Fails when refused or when the issue is not stored.
    base::Result<std::string> correct(const std::string& issueNumber, const std::string& result,
                                      int64_t nowUnix);

    // The disputes as the last answer left them: read without waiting for an answer being weighed,
    // which may wait for the database.
    std::vector<Dispute> disputes() const;
    size_t openDisputes() const;
    const std::vector<std::string>& sourceNames() const { return rules_.sourceNames; }
    const draws::LotteryCalendar& calendar() const { return calendar_; }

private:
    // The rules every draw meets; `mayBeAhead` spares it the time's. `detail` says more of a refusal.
    std::optional<Refusal> judge(const draws::DrawRecord& draw, int64_t nowUnix, bool mayBeAhead,
                                 std::string& detail) const;
    // The draws that meet the rules, each with its provenance; the others go to the admission's refused.
    std::vector<StoredDraw> judgeAll(const std::vector<draws::DrawRecord>& draws,
                                     const std::function<Provenance(size_t)>& provenanceOf, int64_t nowUnix,
                                     bool mayBeAhead, Admission& admission) const;
    // Stores the draws that passed, fills in what happened to each.
    base::Result<void> store(const std::vector<StoredDraw>& passed, bool allOrNothing, Admission& admission);
    // This server's clock and, when an answer gives it, its source's.
    struct AnswerTime {
        int64_t nowUnix = 0;
        std::optional<int64_t> dateUnix;
        int64_t earlierUnix() const { return dateUnix ? std::min(nowUnix, *dateUnix) : nowUnix; }
        int64_t sourceUnix() const { return dateUnix.value_or(nowUnix); }
    };
    void judgeRow(size_t source, const draws::FeedRow& row, const AnswerTime& time, Admission& admission,
                  std::vector<const draws::FeedRow*>& passed, std::vector<EarlyWord>& newEarly);
    void noteEarly(size_t source, const draws::DrawRecord& draw, const AnswerTime& time,
                   std::vector<EarlyWord>& newEarly) const;
    // Keeps the new early words in the store, then in the tally.
    base::Result<void> keepEarly(const std::vector<EarlyWord>& newEarly, int64_t nowUnix);
    base::Result<void> tallyRows(size_t source, const std::vector<const draws::FeedRow*>& passed,
                                 int64_t nowUnix, Admission& admission, std::vector<StoredDraw>& agreed);
    void markFirstSeen(size_t source, Admission& admission);
    base::Result<Admission> weighAnswer(size_t source, const std::vector<draws::FeedRow>& rows,
                                        const AnswerTime& time);
    void fillInStored(std::vector<Dispute>& disputes);
    void publishDisputes();
    std::shared_ptr<const std::vector<Dispute>> publishedDisputes() const;

    DrawStore& store_;
    draws::LotteryCalendar calendar_;
    Rules rules_;

    mutable std::mutex mutex_; // guards the members below
    SourceTally tally_;
    std::vector<std::set<std::string>> lastRefusals_; // by source: what its previous answer had refused

    mutable std::mutex publishedMutex_; // guards published_ alone, never held while the store is asked
    std::shared_ptr<const std::vector<Dispute>> published_ = std::make_shared<const std::vector<Dispute>>();
};

} // namespace server
