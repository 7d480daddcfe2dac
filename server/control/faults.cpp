#include "server/control/faults.h"

#include "text/number.h"

#include <functional>

namespace server {
namespace {

enum class ValueKind { None, Number, CodeAndMessage };

struct FaultKind {
    std::string_view name;
    ValueKind value;
    int64_t minimum;
    int64_t maximum;
    std::string_view help;
    std::function<void(Faults&, int64_t number, std::string_view text)> apply;
};

constexpr int64_t kMaxDelayMs = 600'000;
constexpr int64_t kMaxFields = 1'000;
constexpr int64_t kMaxRows = 100'000;
constexpr int64_t kMaxBytes = int64_t{1} << 50;

const FaultKind kKinds[] = {
    {"init-refuse", ValueKind::CodeAndMessage, -2'147'483'647, 2'147'483'647,
     "init-refuse=CODE:MSG     \"init\" 以错误代码 CODE 和消息 MSG 拒绝",
     [](Faults& f, int64_t code, std::string_view message) {
         f.initRefuseCode = static_cast<int>(code);
         f.initRefuseMessage = message;
     }},
    {"init-no-drawurl", ValueKind::None, 0, 0, "init-no-drawurl          \"init\" 的结果不含 drawurl",
     [](Faults& f, int64_t, std::string_view) { f.initNoDrawUrl = true; }},
    {"html-page", ValueKind::None, 0, 0,
     "html-page                每个协议 POST 都得到状态 500 的 HTML 错误页",
     [](Faults& f, int64_t, std::string_view) { f.htmlPage = true; }},
    {"empty-body", ValueKind::None, 0, 0, "empty-body               每个协议 POST 都得到空的应答",
     [](Faults& f, int64_t, std::string_view) { f.emptyBody = true; }},
    {"bad-data", ValueKind::None, 0, 0, "bad-data                 加密的 data 解密后不是 JSON",
     [](Faults& f, int64_t, std::string_view) { f.badData = true; }},
    {"delay", ValueKind::Number, 0, kMaxDelayMs, "delay=MS                 每个请求延迟 MS 毫秒再应答",
     [](Faults& f, int64_t ms, std::string_view) { f.delayMs = static_cast<int>(ms); }},
    {"cut", ValueKind::None, 0, 0, "cut                      不应答，直接关闭连接",
     [](Faults& f, int64_t, std::string_view) { f.cut = true; }},
    {"newest-fields", ValueKind::Number, 0, kMaxFields, "newest-fields=N          最新开奖文本含 N 个字段",
     [](Faults& f, int64_t n, std::string_view) { f.newestFields = static_cast<int>(n); }},
    {"stale-newest", ValueKind::None, 0, 0, "stale-newest             \"newestdraw\" 仍报告上一期",
     [](Faults& f, int64_t, std::string_view) { f.staleNewest = true; }},
    {"latest-field", ValueKind::CodeAndMessage, 1, 5,
     "latest-field=N:TEXT      最新一期的第 N 项（1 日期，2 期号，3 时间，4 号码，5 seedBase）发送为 TEXT",
     [](Faults& f, int64_t field, std::string_view text) {
         f.latestField = static_cast<int>(field);
         f.latestFieldText = text;
     }},
    {"draw-rows", ValueKind::Number, 0, kMaxRows, "draw-rows=N              \"select_draw\" 总是应答 N 行",
     [](Faults& f, int64_t n, std::string_view) { f.drawRows = static_cast<int>(n); }},
    {"draw-columns", ValueKind::Number, 0, kMaxFields, "draw-columns=N           开奖表每行 N 个字段",
     [](Faults& f, int64_t n, std::string_view) { f.drawColumns = static_cast<int>(n); }},
    {"empty-table", ValueKind::None, 0, 0, "empty-table              开奖表为空",
     [](Faults& f, int64_t, std::string_view) { f.emptyTable = true; }},
    {"no-marks", ValueKind::None, 0, 0, "no-marks                 开奖表不带内层 JSON",
     [](Faults& f, int64_t, std::string_view) { f.noMarks = true; }},
    {"empty-latest-issue", ValueKind::None, 0, 0, "empty-latest-issue       最新期号地址应答空文本",
     [](Faults& f, int64_t, std::string_view) { f.emptyLatestIssue = true; }},
    {"release-404", ValueKind::None, 0, 0, "release-404              更新文件应答 404",
     [](Faults& f, int64_t, std::string_view) { f.release404 = true; }},
    {"release-truncate", ValueKind::Number, 0, kMaxBytes,
     "release-truncate=BYTES   更新文件只发送前 BYTES 字节就断开",
     [](Faults& f, int64_t bytes, std::string_view) {
         f.releaseTruncateBytes = static_cast<uint64_t>(bytes);
     }},
    {"wrong-digest", ValueKind::None, 0, 0, "wrong-digest             \"init\" 公布错误的 prosha256",
     [](Faults& f, int64_t, std::string_view) { f.wrongDigest = true; }},
    {"release-slow", ValueKind::Number, 1, kMaxBytes, "release-slow=BYTES_PER_SEC 更新文件限速发送",
     [](Faults& f, int64_t rate, std::string_view) {
         f.releaseSlowBytesPerSecond = static_cast<uint64_t>(rate);
     }},
};

} // namespace

base::Result<void> addFault(Faults& faults, std::string_view faultText) {
    const size_t equals = faultText.find('=');
    const std::string_view name = faultText.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    const std::string_view value = hasValue ? faultText.substr(equals + 1) : std::string_view();
    for (const auto& kind : kKinds) {
        if (kind.name != name) {
            continue;
        }
        const auto bad = [&](std::string_view expected) {
            return base::fail("故障 " + std::string(faultText) + " 的写法不对，应为 " +
                              std::string(expected));
        };
        switch (kind.value) {
        case ValueKind::None:
            if (hasValue) {
                return bad(kind.name);
            }
            kind.apply(faults, 0, {});
            return base::ok();
        case ValueKind::Number: {
            const auto number = text::readWholeNumber(value, kind.minimum, kind.maximum);
            if (!hasValue || !number) {
                return bad(kind.help.substr(0, kind.help.find(' ')));
            }
            kind.apply(faults, *number, {});
            return base::ok();
        }
        case ValueKind::CodeAndMessage: {
            const size_t colon = value.find(':');
            const auto code = text::readWholeNumber(value.substr(0, colon), kind.minimum, kind.maximum);
            if (!hasValue || colon == std::string_view::npos || !code) {
                return bad(kind.help.substr(0, kind.help.find(' ')));
            }
            kind.apply(faults, *code, value.substr(colon + 1));
            return base::ok();
        }
        }
    }
    return base::fail("未知的故障：" + std::string(name));
}

std::string faultHelp() {
    std::string text;
    for (const auto& kind : kKinds) {
        text += "  ";
        text += kind.help;
        text += '\n';
    }
    return text;
}

} // namespace server
