#pragma once
// What the door says of the draws it was given: why a draw is refused (the causes, as the figures and
// the logs name them) and what one call admitted, in the lines the lottery's log and the import print.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace server {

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

} // namespace server
