/*
 * Keeps each source's word on an issue and works out from the words whether enough sources agree
 * and whether the results conflict. An answer runs from beginAnswer through the calls for its rows
 * to endAnswer: beginAnswer hands out a stamp, say writes it on each word, and endAnswer drops the
 * source's words that carry an older one. settle keeps an entry's dispute state and the count of
 * open disputes in step. No lock is taken here, so callers must not overlap their calls.
 */
#include "server/lottery/source_tally.h"

#include <set>

namespace server {

SourceTally::SourceTally(size_t sourceCount, int agree) : agree_(agree), answerOf_(sourceCount, 0) {}

void SourceTally::beginAnswer(size_t source) {
    // Stamps start at 1, so the 0 that answerOf_ begins with matches no answer that was begun.
    answerOf_.at(source) = ++answers_;
}

void SourceTally::endAnswer(size_t source, int64_t nowUnix) {
    for (auto at = issues_.begin(); at != issues_.end();) {
        // Taken before anything is erased: settleOrErase may remove the entry, and then `at` could
        // no longer be advanced.
        const auto next = std::next(at);
        auto& words = at->second.words;
        if (const auto word = words.find(source);
            word != words.end() && word->second.answer != answerOf_[source]) {
            words.erase(word);
            settleOrErase(at, nowUnix);
        }
        at = next;
    }
}

void SourceTally::say(const std::string& issue, size_t source, Word word) {
    word.answer = answerOf_.at(source);
    issues_[issue].words[source] = std::move(word);
}

std::optional<SourceTally::Agreement> SourceTally::sayNew(const std::string& issue, size_t source,
                                                          const std::string& result, bool generated,
                                                          int64_t nowUnix) {
    say(issue, source, Word{result, generated, false, 0});
    const auto at = issues_.find(issue);
    Agreement agreement{result, {}, false};
    // With K = 2, source 0 giving A finds only itself, so nothing is agreed; when source 1 gives A
    // too, both are found and returned. Had source 1 given B, each result would have one source
    // and the entry would become disputed.
    for (const auto& [other, word] : at->second.words) {
        if (!word.early && word.result == result) {
            agreement.sources.push_back(other);
            agreement.generated = agreement.generated || word.generated;
        }
    }
    settleOrErase(at, nowUnix);
    if (agreement.sources.size() < static_cast<size_t>(agree_)) {
        return std::nullopt;
    }
    return agreement;
}

void SourceTally::sayStored(const std::string& issue, size_t source, const std::string& result,
                            const std::string& stored, int64_t nowUnix) {
    auto at = issues_.find(issue);
    if (at == issues_.end() && result == stored) {
        return; // nothing to remember: the source agrees with what is stored
    }
    // An entry that already exists is updated even when the source now agrees: the new word
    // replaces the contradicting one, which can end the dispute.
    say(issue, source, Word{result, false, false, 0});
    at = issues_.find(issue);
    at->second.stored = stored;
    settleOrErase(at, nowUnix);
}

void SourceTally::sayEarly(const std::string& issue, size_t source, const std::string& result) {
    say(issue, source, Word{result, false, true, 0});
}

bool SourceTally::saidEarly(const std::string& issue, size_t source, const std::string& result) const {
    const auto at = issues_.find(issue);
    if (at == issues_.end()) {
        return false;
    }
    const auto word = at->second.words.find(source);
    return word != at->second.words.end() && word->second.early && word->second.result == result;
}

void SourceTally::stored(const std::string& issue, const std::string& result, int64_t nowUnix) {
    if (const auto at = issues_.find(issue); at != issues_.end()) {
        at->second.stored = result;
        settleOrErase(at, nowUnix);
    }
}

bool SourceTally::settle(Entry& entry, int64_t nowUnix) {
    std::set<std::string> results;
    bool earlyOnly = true;
    for (const auto& [source, word] : entry.words) {
        if (!word.early) {
            results.insert(word.result);
            earlyOnly = false;
        }
    }
    if (entry.stored && !earlyOnly) {
        results.insert(*entry.stored);
    }
    // Stored A with a word B makes two results, a dispute. If that source later says A, one result
    // is left, the dispute closes, and the entry is dropped because the issue is stored.
    const bool disputed = results.size() > 1;
    // Time and count change only when the state flips, so a repeated contradiction keeps its
    // first-seen time and is counted once.
    if (disputed && !entry.disputedSinceUnix) {
        entry.disputedSinceUnix = nowUnix;
        ++openDisputes_;
    } else if (!disputed && entry.disputedSinceUnix) {
        entry.disputedSinceUnix.reset();
        --openDisputes_;
    }
    // Kept: a dispute, an issue not stored that awaits agreement, or words published early.
    return disputed || (!entry.words.empty() && (!entry.stored || earlyOnly));
}

void SourceTally::settleOrErase(std::map<std::string, Entry>::iterator at, int64_t nowUnix) {
    // settle returns true for an open dispute, so an entry erased here is no longer counted in
    // openDisputes_.
    if (!settle(at->second, nowUnix)) {
        issues_.erase(at);
    }
}

bool SourceTally::disputed(const std::string& issue) const {
    const auto at = issues_.find(issue);
    return at != issues_.end() && at->second.disputedSinceUnix.has_value();
}

std::vector<Dispute> SourceTally::disputes() const {
    std::vector<Dispute> open;
    for (const auto& [issue, entry] : issues_) {
        if (!entry.disputedSinceUnix) {
            continue;
        }
        std::map<std::string, std::vector<size_t>> byResult;
        for (const auto& [source, word] : entry.words) {
            if (!word.early) {
                byResult[word.result].push_back(source);
            }
        }
        Dispute dispute{issue, entry.stored, {}, *entry.disputedSinceUnix};
        for (auto& [result, sources] : byResult) {
            dispute.results.push_back(Dispute::Result{result, std::move(sources)});
        }
        open.push_back(std::move(dispute));
    }
    return open;
}

} // namespace server
