#pragma once
// The recent draws a rebuild of the plans replays, newest first. The shell keeps them (its draw session
// puts every new draw in front); a tool or a test that holds a plain vector hands that over instead.

#include "draws/draw_record.h"

#include <span>
#include <vector>

namespace plans {

class RecentDraws {
public:
    virtual ~RecentDraws() = default;
    // Newest first: element 0 is the newest draw. Read at the moment of each call.
    virtual std::span<const draws::DrawRecord> newestFirst() const = 0;
};

// A vector of draws, newest first, read where it lives.
class HeldDraws final : public RecentDraws {
public:
    explicit HeldDraws(const std::vector<draws::DrawRecord>& newestFirst) : draws_(newestFirst) {}
    std::span<const draws::DrawRecord> newestFirst() const override { return draws_; }

private:
    const std::vector<draws::DrawRecord>& draws_;
};

} // namespace plans
