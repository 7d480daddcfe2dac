#pragma once
// The one door every draw comes in by, wherever it comes from: made here, read from an operator's file,
// relayed from upstream feeds, or corrected by the operator. It applies every rule, keeps each draw's
// origin, and says why it refuses; the sources only fetch and read.
//
// The rules:
//   time is a witness  no result before its draw: a draw whose issue is due, by the timetable in lottery
//                      time, more than kMostSecondsEarly after now is refused (early). Made-up draws are
//                      exempt where they are taken at all (their demonstration pace runs ahead of the
//                      calendar). A row a source published early stays refused when its issue falls due.
//   a real issue       a real calendar day (not-a-day), a sequence from 1 to the timetable's N
//                      (sequence), no day before 2000-01-01 (before-2000)
//   never overwrite    a stored result is never replaced by a draw that comes in (contradiction); only
//                      the operator's correction changes one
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
#include "server/lottery/source_tally.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// How long before its due time a draw may come (clocks differ a little).
inline constexpr int64_t kMostSecondsEarly = 120;

enum class Refusal {
    Early,
    NotADay,
    Sequence,
    Before2000,
    Unreadable,
    Contradiction,
    Generated,
    Disputed,
};
inline constexpr std::array kRefusals = {Refusal::Early,      Refusal::NotADay,    Refusal::Sequence,
                                         Refusal::Before2000, Refusal::Unreadable, Refusal::Contradiction,
                                         Refusal::Generated,  Refusal::Disputed};

// "early", "not-a-day", "sequence", "before-2000", "unreadable", "contradiction", "generated", "disputed".
std::string_view refusalName(Refusal cause);

struct RefusedDraw {
    std::string issue;  // as given (empty when a row gave none)
    std::string result; // as given; empty for a row that could not be read
    Refusal cause = Refusal::Unreadable;
    std::string detail;    // the reader's problem, the stored result, the due time or the others' results
    bool firstSeen = true; // relayed: the source's previous answer did not carry this refusal
};

// What the lottery's log and the import say of a refused draw, in one line.
std::string refusalText(const RefusedDraw& refused);

// What one call of the door did; a call whose store failed stores nothing and is a failure instead.
struct Admission {
    std::array<size_t, 3> admitted{}; // by DrawOrigin
    size_t alreadyStored = 0;         // same result stored already
    std::string oldestAdmitted;       // issue numbers; empty when none came in
    std::string newestAdmitted;
    std::vector<RefusedDraw> refused;

    size_t admittedCount() const { return admitted[0] + admitted[1] + admitted[2]; }
};

// "新增 N 期（oldest 至 newest）", or that nothing was.
std::string admittedText(const Admission& admission);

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
    // An operator's file: every draw, or (one refused) none.
    base::Result<Admission> admitFile(const std::vector<draws::DrawRecord>& read, const std::string& fileName,
                                      int64_t nowUnix);
    // One answer of the relay's source `source`, row by row.
    base::Result<Admission> admitAnswer(size_t source, const std::vector<draws::FeedRow>& rows,
                                        int64_t nowUnix);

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
    // The draws that meet the rules, with their provenance; the others go to the admission's refused.
    std::vector<StoredDraw> judgeAll(const std::vector<draws::DrawRecord>& draws,
                                     const Provenance& provenance, int64_t nowUnix, bool mayBeAhead,
                                     Admission& admission) const;
    // Stores the draws that passed, fills in what happened to each.
    base::Result<void> store(const std::vector<StoredDraw>& passed, bool allOrNothing, Admission& admission);
    void judgeRow(size_t source, const draws::FeedRow& row, int64_t nowUnix, Admission& admission,
                  std::vector<const draws::FeedRow*>& passed);
    base::Result<void> tallyRows(size_t source, const std::vector<const draws::FeedRow*>& passed,
                                 int64_t nowUnix, Admission& admission, std::vector<StoredDraw>& agreed);
    void markFirstSeen(size_t source, Admission& admission);
    base::Result<Admission> weighAnswer(size_t source, const std::vector<draws::FeedRow>& rows,
                                        int64_t nowUnix);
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
