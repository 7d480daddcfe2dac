/*
 * Weighs what several sources say of the same issue and tells when enough agree or when they
 * differ. Ordinary words live in issues_ and are stamped with the answer that gave them, so the
 * rows of an answer must come between beginAnswer and endAnswer, which drops the words with an
 * older stamp. After each change the entry is settled again and erased once it is neither disputed
 * nor waiting to be stored. Early words live apart in early_ and leave it by age only; disputes()
 * joins the two.
 */
#include "server/lottery/source_tally.h"

#include <algorithm>
#include <set>

namespace server {
namespace {

// Groups words by result, oldest first seen of each group.
std::vector<Dispute::Result> byResult(const std::vector<EarlyWord>& words) {
    std::map<std::string, Dispute::Result> grouped;
    for (const EarlyWord& word : words) {
        // The first word opens the group with its own time and no sources; each word, the first
        // included, then adds its source and can only lower the time.
        auto [at, added] =
            grouped.try_emplace(word.result, Dispute::Result{word.result, {}, word.firstSeenUnix});
        at->second.sources.push_back(word.source);
        at->second.firstSeenUnix = std::min(at->second.firstSeenUnix, word.firstSeenUnix);
    }
    std::vector<Dispute::Result> results;
    for (auto& [result, group] : grouped) {
        std::sort(group.sources.begin(), group.sources.end());
        results.push_back(std::move(group));
    }
    return results;
}

} // namespace

SourceTally::SourceTally(size_t sourceCount, int agree)
    : agree_(agree), answerOf_(sourceCount, 0), earlyOf_(sourceCount, 0) {}

void SourceTally::beginAnswer(size_t source) {
    // Incremented before use, so no answer gets the stamp 0 that sources start with.
    answerOf_.at(source) = ++answers_;
}

void SourceTally::endAnswer(size_t source, int64_t nowUnix) {
    for (auto at = issues_.begin(); at != issues_.end();) {
        // Taken first because settling may erase the current entry; erasing from a map leaves its
        // other iterators valid.
        const auto next = std::next(at);
        auto& words = at->second.words;
        // If the source's answer 7 repeats issue A but not B, the word for A now carries 7 while
        // the one for B still carries an older stamp, and only B's is dropped.
        if (const auto word = words.find(source);
            word != words.end() && word->second.answer != answerOf_[source]) {
            words.erase(word);
            settleOrErase(at, nowUnix);
        }
        at = next;
    }
    forgetEarlyWordsDueBefore(nowUnix - kEarlyWordsKeptSeconds);
}

// Replaces the source's earlier word for the issue, so of two rows for one issue in an answer the
// later one stands.
void SourceTally::say(const std::string& issue, size_t source, Word word) {
    word.answer = answerOf_.at(source);
    issues_[issue].words[source] = std::move(word);
}

std::optional<SourceTally::Agreement> SourceTally::sayNew(const std::string& issue, size_t source,
                                                          const std::string& result, bool generated,
                                                          int64_t nowUnix) {
    say(issue, source, Word{result, generated, 0});
    const auto at = issues_.find(issue);
    Agreement agreement{result, {}, false};
    // The word just said is in the entry already, so the source counts itself. With two needed,
    // source 0 on X and source 1 now on X gives both; had source 1 said Y, it would stand alone
    // and the issue would be disputed.
    for (const auto& [other, word] : at->second.words) {
        if (word.result == result) {
            agreement.sources.push_back(other);
            agreement.generated = agreement.generated || word.generated;
        }
    }
    // Comes after the collecting, since it may erase the entry that the iterator points to.
    settleOrErase(at, nowUnix);
    if (agreement.sources.size() < static_cast<size_t>(agree_)) {
        return std::nullopt;
    }
    // Returned even if another source differs; disputed() tells that separately.
    return agreement;
}

void SourceTally::sayStored(const std::string& issue, size_t source, const std::string& result,
                            const std::string& stored, int64_t nowUnix) {
    auto at = issues_.find(issue);
    if (at == issues_.end() && result == stored) {
        return; // nothing to remember: the source agrees with what is stored
    }
    say(issue, source, Word{result, false, 0});
    // Looked up again, because say() may have just created the entry. An agreeing word gets here
    // when an entry exists, as it may replace the very word that caused the dispute.
    at = issues_.find(issue);
    at->second.stored = stored;
    settleOrErase(at, nowUnix);
}

// The due time may lie from 30 days back to 2 days ahead, both ends included. The source is
// checked first because it indexes the count in the last condition.
bool SourceTally::mayRememberEarly(const EarlyWord& word, int64_t nowUnix) const {
    return word.source < earlyOf_.size() && word.dueUnix <= nowUnix + kEarlyWordsAheadSeconds &&
           word.dueUnix >= nowUnix - kEarlyWordsKeptSeconds &&
           earlyOf_[word.source] < kMostEarlyWordsPerSource;
}

// Adds without applying the limits of mayRememberEarly. Repeats are turned away, so the count
// stays equal to the words kept and the first time seen is not overwritten.
bool SourceTally::sayEarly(const EarlyWord& word) {
    if (saidEarly(word.issue, word.source, word.result)) {
        return false;
    }
    early_[word.issue].push_back(word);
    ++earlyOf_.at(word.source);
    return true;
}

bool SourceTally::saidEarly(const std::string& issue, size_t source, const std::string& result) const {
    const auto at = early_.find(issue);
    return at != early_.end() &&
           std::any_of(at->second.begin(), at->second.end(),
                       [&](const EarlyWord& word) { return word.source == source && word.result == result; });
}

void SourceTally::forgetEarlyWordsDueBefore(int64_t dueUnix) {
    for (auto at = early_.begin(); at != early_.end();) {
        auto& words = at->second;
        const auto gone = std::remove_if(words.begin(), words.end(), [&](const EarlyWord& word) {
            const bool old = word.dueUnix < dueUnix;
            // Counting down inside the predicate is sound because remove_if applies it exactly
            // once to each word.
            earlyOf_[word.source] -= old ? 1 : 0;
            return old;
        });
        words.erase(gone, words.end());
        at = words.empty() ? early_.erase(at) : std::next(at);
    }
}

void SourceTally::stored(const std::string& issue, const std::string& result, int64_t nowUnix) {
    // Without an entry there is nothing to compare. Otherwise words that all match the stored
    // result let the entry go, and a differing one keeps it as a dispute.
    if (const auto at = issues_.find(issue); at != issues_.end()) {
        at->second.stored = result;
        settleOrErase(at, nowUnix);
    }
}

// Counts the distinct results, the stored one among them. Words X and Y, or X against a stored Y,
// are a dispute; X against a stored X is not, and the entry can go.
bool SourceTally::settle(Entry& entry, int64_t nowUnix) {
    std::set<std::string> results;
    for (const auto& [source, word] : entry.words) {
        results.insert(word.result);
    }
    if (entry.stored && !entry.words.empty()) {
        results.insert(*entry.stored);
    }
    const bool disputed = results.size() > 1;
    // The time is set only when the dispute opens, so later words do not move it; one that ends
    // and reopens starts afresh.
    if (disputed && !entry.disputedSinceUnix) {
        entry.disputedSinceUnix = nowUnix;
    } else if (!disputed && entry.disputedSinceUnix) {
        entry.disputedSinceUnix.reset();
    }
    // Kept: a dispute, or an issue not stored that awaits agreement.
    return disputed || (!entry.words.empty() && !entry.stored);
}

// The iterator may be invalid after this call, so callers must not use it again.
void SourceTally::settleOrErase(std::map<std::string, Entry>::iterator at, int64_t nowUnix) {
    if (!settle(at->second, nowUnix)) {
        issues_.erase(at);
    }
}

// Looks at ordinary words only; early ones are asked about through saidEarly.
bool SourceTally::disputed(const std::string& issue) const {
    const auto at = issues_.find(issue);
    return at != issues_.end() && at->second.disputedSinceUnix.has_value();
}

std::vector<Dispute> SourceTally::disputes() const {
    std::map<std::string, Dispute> open;
    for (const auto& [issue, entry] : issues_) {
        if (!entry.disputedSinceUnix) {
            continue;
        }
        std::map<std::string, std::vector<size_t>> grouped;
        for (const auto& [source, word] : entry.words) {
            grouped[word.result].push_back(source);
        }
        Dispute dispute{issue, entry.stored, {}, {}, *entry.disputedSinceUnix};
        for (auto& [result, sources] : grouped) {
            dispute.results.push_back(Dispute::Result{result, std::move(sources), 0});
        }
        open.emplace(issue, std::move(dispute));
    }
    for (const auto& [issue, words] : early_) {
        // Opens an item only for an issue that has no dispute among the ordinary words; otherwise
        // the early words join the existing item.
        auto [at, added] =
            open.try_emplace(issue, Dispute{issue, std::nullopt, {}, {}, words.front().firstSeenUnix});
        if (const auto entry = issues_.find(issue); added && entry != issues_.end()) {
            at->second.stored = entry->second.stored;
        }
        at->second.early = byResult(words);
        for (const Dispute::Result& early : at->second.early) {
            // A dispute open since 500 whose early word was first seen at 200 is listed with 200.
            at->second.firstSeenUnix = std::min(at->second.firstSeenUnix, early.firstSeenUnix);
        }
    }
    std::vector<Dispute> list;
    list.reserve(open.size());
    // The map's text order puts the oldest issue first as long as the issue numbers have equal
    // width.
    for (auto& [issue, dispute] : open) {
        list.push_back(std::move(dispute));
    }
    return list;
}

} // namespace server
