/*
 * Gives the bet interface its fallback behaviour: either base operation called directly sends a
 * message to the reporter, or to standard error, and yields an empty forecast or a miss.
 */
#include "plans/forecaster.h"

#include <cstdio>

namespace plans {

void Forecaster::report(const std::string& message) const {
    if (reporter_) {
        reporter_->report(message);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

std::unique_ptr<Forecaster> Forecaster::clone() const {
    // std::make_unique cannot reach the protected copy constructor.
    return std::unique_ptr<Forecaster>(new Forecaster(*this));
}

std::string Forecaster::取下期预测(int32_t /*seed*/) {
    report("错误！接口类函数 取下期预测（） 被直接调用");
    return {};
}

bool Forecaster::验证预测(const DrawDigits& /*digits*/, std::string_view /*forecast*/) const {
    report("错误！接口类函数 验证预测 被直接调用");
    return false;
}

} // namespace plans
