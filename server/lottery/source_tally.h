#pragma once
// What a relay's sources say of the issues that need their word: the agreement of several sources
// (--agree K) and the disputes an operator reads at /disputes.json. The door (draw_door.h) tells it each
// source's answer row by row and asks it whether a result may come in.
//
// A word is one source's result for one issue, kept only where it matters: an issue not stored yet, one
// whose stored result the source contradicts, or a row the source published before its draw. A source's
// words are what its latest answer says: a word the next answer does not repeat is forgotten, so a word
// lasts as long as the source's answers carry the issue, and memory is bounded by the answers' size.
// Held in memory only: after a restart the next answers say it all again.
//
// An issue not stored is agreed once K sources give the same result. It is disputed while the results
// seen differ: sources that give different results, or one that contradicts the stored result. A word
// published early never counts, and never makes a dispute.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct Dispute {
    std::string issue;
    std::optional<std::string> stored; // the stored result, when the issue is stored
    struct Result {
        std::string result;
        std::vector<size_t> sources; // the sources that give it, by index
    };
    std::vector<Result> results; // from the sources, in result order
    int64_t firstSeenUnix = 0;   // when the results were first seen to differ
};

class SourceTally {
public:
    SourceTally(size_t sourceCount, int agree);

    // One source's answer: begin, the words of its rows, end. Words of the source that the answer did not
    // give again are forgotten at the end.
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
    // The source gives `result` before the issue's draw; the word never counts.
    void sayEarly(const std::string& issue, size_t source, const std::string& result);
    // Whether the source published this very result for the issue before its draw.
    bool saidEarly(const std::string& issue, size_t source, const std::string& result) const;
    // The issue is stored now with `result`.
    void stored(const std::string& issue, const std::string& result, int64_t nowUnix);

    bool disputed(const std::string& issue) const;
    // Open disputes, oldest issue first.
    std::vector<Dispute> disputes() const;
    size_t openDisputes() const { return openDisputes_; }

private:
    struct Word {
        std::string result;
        bool generated = false;
        bool early = false;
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

    int agree_;
    std::vector<uint64_t> answerOf_; // by source: the answer being read
    uint64_t answers_ = 0;
    std::map<std::string, Entry> issues_; // by issue number
    size_t openDisputes_ = 0;
};

} // namespace server
