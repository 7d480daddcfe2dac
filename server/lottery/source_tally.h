#pragma once
// What a relay's sources say of the issues that need their word: the agreement of several sources
// (--agree K), the results they gave before the draw, and the disputes an operator reads at
// /disputes.json. The door (draw_door.h) tells it each source's answer row by row and asks it whether a
// result may come in.
//
// A word is one source's result for one issue, kept only where it matters: an issue not stored yet, or
// one whose stored result the source contradicts. A source's words are what its latest answer says: a
// word the next answer does not repeat is forgotten, so a word lasts as long as the source's answers
// carry the issue, and memory is bounded by the answers' size.
//
// An early word is a result a source gave before its draw. It never counts and is never forgotten while
// it matters (the door keeps it in the store too, and recalls it after a restart): that result stays
// refused from that source for that issue, across answers that leave it out, and is listed among the
// disputes with the time it was first seen. Only the issues due within kEarlyWordsAheadSeconds are
// remembered so (a row further ahead is refused at each answer all the same), and each until
// kEarlyWordsKeptSeconds after its due time, at most kMostEarlyWordsPerSource a source.
//
// An issue not stored is agreed once K sources give the same result. It is disputed while the results
// seen differ (sources that give different results, or one that contradicts the stored result), or
// while a source's early word for it is kept.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace server {

inline constexpr int64_t kEarlyWordsAheadSeconds = 2 * 86'400;
inline constexpr int64_t kEarlyWordsKeptSeconds = 30 * 86'400;
inline constexpr size_t kMostEarlyWordsPerSource = 10'000;

struct Dispute {
    std::string issue;
    std::optional<std::string> stored; // the stored result, when known to be stored
    struct Result {
        std::string result;
        std::vector<size_t> sources; // the sources that give it, by index
        int64_t firstSeenUnix = 0;   // early results: when the first of them gave it
    };
    std::vector<Result> results; // from the sources, in result order
    std::vector<Result> early;   // given before the draw, in result order
    int64_t firstSeenUnix = 0;   // when the results were first seen to differ, or the first early one
};

// A result a source gave before its draw.
struct EarlyWord {
    std::string issue;
    size_t source = 0;
    std::string result;
    int64_t dueUnix = 0;
    int64_t firstSeenUnix = 0;
};

class SourceTally {
public:
    SourceTally(size_t sourceCount, int agree);

    // One source's answer: begin, the words of its rows, end. Words of the source that the answer did not
    // give again are forgotten at the end (early words are not).
    void beginAnswer(size_t source);
    void endAnswer(size_t source, int64_t nowUnix);

    struct Agreement {
        std::string result;
        std::vector<size_t> sources; // those that give it
        bool generated = false;      // one of them says the draw was made up
    };
    // The source gives `result` for an issue not stored: the result K sources agree on now, or nothing.
    std::optional<Agreement> sayNew(const std::string& issue, size_t source, const std::string& result,
                                    bool generated, int64_t nowUnix);
    // The source gives `result` for an issue stored with `stored`.
    void sayStored(const std::string& issue, size_t source, const std::string& result,
                   const std::string& stored, int64_t nowUnix);
    // Whether the word is one to remember as early: its issue is near enough, and its source has room.
    bool mayRememberEarly(const EarlyWord& word, int64_t nowUnix) const;
    // The source gave `word.result` before the draw (now, or before a restart); false when it was known.
    bool sayEarly(const EarlyWord& word);
    // Whether the source gave this very result for the issue before its draw.
    bool saidEarly(const std::string& issue, size_t source, const std::string& result) const;
    // The issue is stored now with `result`.
    void stored(const std::string& issue, const std::string& result, int64_t nowUnix);

    bool disputed(const std::string& issue) const;
    // Open disputes, oldest issue first.
    std::vector<Dispute> disputes() const;

private:
    struct Word {
        std::string result;
        bool generated = false;
        uint64_t answer = 0; // the answer that said it
    };
    struct Entry {
        std::map<size_t, Word> words; // by source
        std::optional<std::string> stored;
        std::optional<int64_t> disputedSinceUnix;
    };

    void say(const std::string& issue, size_t source, Word word);
    // Sets the entry's dispute state; false when it holds nothing worth keeping.
    bool settle(Entry& entry, int64_t nowUnix);
    void settleOrErase(std::map<std::string, Entry>::iterator at, int64_t nowUnix);
    void forgetEarlyWordsDueBefore(int64_t dueUnix);

    int agree_;
    std::vector<uint64_t> answerOf_; // by source: the answer being read
    uint64_t answers_ = 0;
    std::map<std::string, Entry> issues_;                 // by issue number
    std::map<std::string, std::vector<EarlyWord>> early_; // by issue number
    std::vector<size_t> earlyOf_;                         // by source: its early words kept
};

} // namespace server
