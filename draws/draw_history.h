#pragma once
// A past draw history as the tools read it (plan-backtest, draw-stats): any of the three forms of
// draw_file.h, given one draw at a time, oldest first.
//
//   draw table   read in place, as leniently as the client reads the server's: each line only needs
//                its five fields (a result that is not five digits or a seedBase of 0 is passed on
//                as it stands, for the reader to pass over); newest first, so given from the last line
//                up, and nothing is held but the text
//   CSV, JSON    read whole, every draw checked (a draw without a seedBase gets the derived one), and
//                given in issue order
//
// open() checks the whole text first: a bad line or draw is refused before any draw is given, and so is
// a history without a draw (kNoDrawsMessage), whichever tool reads it.

#include "draws/draw_record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace draws {

// Why a history without a single draw is refused.
inline constexpr std::string_view kNoDrawsMessage = "没有开奖记录";

// One past draw; the texts last until the next draw is asked for.
struct PastDraw {
    std::string_view issue;  // date and sequence: 20170204053
    std::string_view result; // the five digits: 06738
    int32_t seedBase = 0;    // the server's per-draw number, the salt of the forecast after it
};

class DrawHistory {
public:
    // Reads `text`, which must outlive the history; sequences run 1 to `issuesPerDay`. False with a
    // message when a line of a draw table lacks its five fields ("第 2 行：应有 5 个以 "|+|" 分隔的
    // 字段，实有 4 个"), a CSV or JSON draw is wrong (draw_file.h's messages) or there is no draw at all.
    bool open(std::string_view text, int32_t issuesPerDay, std::string& error);

    // The next draw, oldest first; false once there is none left.
    bool next(PastDraw& draw);

private:
    bool isTable_ = false;
    std::string_view tableRest_; // the lines not given yet
    std::string issue_;
    std::vector<DrawRecord> records_;
    size_t at_ = 0;
};

} // namespace draws
