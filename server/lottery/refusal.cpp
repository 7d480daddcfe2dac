/*
 * Turns refusals and admissions into text: a fixed short name for each cause, and one line in
 * Chinese for each refused draw or admission. The functions keep no state and depend only on their
 * arguments.
 */
#include "server/lottery/refusal.h"

namespace server {

std::string_view refusalName(Refusal cause) {
    // The names stand in the enum's order, since the cause is the index. A cause added to
    // kRefusals without a name here still compiles and yields an empty name.
    static constexpr std::array<std::string_view, kRefusals.size()> kNames = {
        "early",      "not-a-day",     "sequence",  "before-2000",
        "unreadable", "contradiction", "generated", "disputed",
    };
    return kNames[static_cast<size_t>(cause)];
}

std::string refusalText(const RefusedDraw& refused) {
    // Without an issue or a result this reads "第 ？ 期"; the unreadable case below does not use it.
    std::string draw = "第 " + (refused.issue.empty() ? std::string("？") : refused.issue) + " 期" +
                       (refused.result.empty() ? "" : " " + refused.result);
    switch (refused.cause) {
    case Refusal::Early:
        return draw + " 未到开奖时间（" + refused.detail + "），不收";
    case Refusal::NotADay:
        return draw + " 的日期不是真实的日子，不收";
    case Refusal::Sequence:
        return draw + " 的期序超出开奖时间表每天的期数（" + refused.detail + "），不收";
    case Refusal::Before2000:
        return draw + " 早于 2000-01-01，不收";
    case Refusal::Unreadable:
        return "一行无法读取（" + refused.detail + "），不收";
    case Refusal::Contradiction:
        return draw + " 与已存的开奖号码 " + refused.detail + " 不符；已存的不变";
    case Refusal::Generated:
        return draw + " 是演示服务器模拟的开奖，不收（需要时以 --accept-generated 启动）";
    case Refusal::Disputed:
        return draw + " 各来源不一致（" + refused.detail + "），暂不收";
    }
    return draw;
}

std::string admittedText(const Admission& admission) {
    // Answered first, because the oldest and newest issue are empty when nothing came in.
    if (admission.admittedCount() == 0) {
        return "没有新的开奖";
    }
    return "新增 " + std::to_string(admission.admittedCount()) + " 期（" + admission.oldestAdmitted + " 至 " +
           admission.newestAdmitted + "）";
}

} // namespace server
