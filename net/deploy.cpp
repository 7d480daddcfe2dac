/*
 * Finds deploy.ini and reads its [deploy] section into DeploySettings, checking values on the way.
 * A path comes from deployPath or programDeployPath, both of which let the environment win, and
 * goes to loadDeploySettings. That function stops at the first bad setting, and the messages about
 * settings are built by deploySettingError. Callers must look at ok first, because a failed load
 * can still carry the settings read before the failure.
 */
#include "net/deploy.h"

#include "net/address_ranges.h"
#include "text/files.h"
#include "text/ini.h"
#include "text/number.h"
#include "text/utf8.h"

#include <cstdlib>
#include <optional>

namespace net {
namespace {

constexpr const char* kSection = "deploy";

bool isKeyForm(const std::string& key) {
    if (key.size() != 15) {
        return false;
    }
    for (char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> environmentDeployPath() {
    const char* fromEnvironment = std::getenv("SSC_DEPLOY");
    // A variable set to nothing counts as unset, so the callers fall back to their own folder.
    if (fromEnvironment == nullptr || *fromEnvironment == '\0') {
        return std::nullopt;
    }
    return fromEnvironment;
}

// Characters, not bytes, count; a name in another encoding (a GBK file, say) is refused rather than
// shown as garbage.
bool isLotteryNameForm(std::string_view name) {
    size_t characters = 0;
    while (!name.empty()) {
        const size_t size = text::utf8CharSize(name);
        const auto lead = static_cast<unsigned char>(name[0]);
        // A single byte of 0x80 or more is no UTF-8 character, since ASCII ends at 0x7F. Lead
        // bytes below 0x20 and 0x7F are the ASCII control characters.
        if ((size == 1 && lead >= 0x80) || lead < 0x20 || lead == 0x7F) {
            return false;
        }
        name.remove_prefix(size);
        ++characters;
    }
    return characters >= 1 && characters <= kMaxLotteryNameChars;
}

// The settings only the server reads; the client loads them unused.
template <typename Lookup>
bool readServerSettings(const Lookup& value, DeploySettings& s, std::string& error, const std::string& path) {
    s.publicBaseUrl = value("publicBaseUrl").value_or("");
    if (!s.publicBaseUrl.empty() && !s.publicBaseUrl.starts_with("http://") &&
        !s.publicBaseUrl.starts_with("https://")) {
        error = deploySettingError(path, "publicBaseUrl", " 应以 http:// 或 https:// 开头");
        return false;
    }
    while (s.publicBaseUrl.ends_with('/')) {
        s.publicBaseUrl.pop_back();
    }
    s.trustedProxies = value("trustedProxies").value_or("");
    std::string badEntry;
    // The parsed ranges are dropped; parsing here only checks the list, and the setting keeps its
    // text. A missing setting gives the empty text, which reads as the empty set.
    if (!AddressRanges::parse(s.trustedProxies, &badEntry)) {
        error = deploySettingError(path, "trustedProxies",
                                   " 应为逗号分隔的地址或网段（如 127.0.0.1, 10.0.0.0/8）：" + badEntry);
        return false;
    }
    return true;
}

} // namespace

std::string deploySettingError(const std::string& path, std::string_view key, std::string_view problem) {
    return "部署设置文件 " + path + " 的 [deploy] " + std::string(key) + std::string(problem);
}

std::string deployPath(const std::string& executableDir) {
    return environmentDeployPath().value_or(executableDir + "/deploy.ini");
}

// The path comes from a macro that the build must define, or this does not compile.
const char* const kInstalledMarkFromProgram = SSC_INSTALLED_MARK_FROM_PROGRAM;

std::string programDeployPath(const std::string& programDirectory) {
    if (std::optional<std::string> named = environmentDeployPath()) {
        return *std::move(named);
    }
    std::string folder = programDirectory;
    // The mark's path is relative to the program's directory. Without a readable mark, or with one
    // whose deployDirectory is missing or empty, the folder stays the program's own.
    if (const std::optional<std::string> mark =
            text::readWholeFile(programDirectory + "/" + kInstalledMarkFromProgram)) {
        if (std::optional<std::string> installed = text::iniLookup(*mark, "installed", "deployDirectory");
            installed && !installed->empty()) {
            folder = *std::move(installed);
        }
    }
    return folder + "/deploy.ini";
}

DeployLoad loadDeploySettings(const std::string& path) {
    DeployLoad load;
    const std::optional<std::string> content = text::readWholeFile(path);
    if (!content) {
        load.error = "无法读取部署设置文件 " + path;
        return load;
    }
    const std::string& text = *content;
    const auto value = [&](const char* key) { return text::iniLookup(text, kSection, key); };
    // Gives back a copy of load with the error set and ok still false, so a check can fail in one
    // return statement.
    const auto fail = [&](const char* key, const char* problem) {
        load.error = deploySettingError(path, key, problem);
        return load;
    };

    DeploySettings& s = load.settings;
    s.initHost = value("initHost").value_or("");
    s.accessToken = value("accessToken").value_or("");
    // Assigned only when found, so a missing key keeps the default in DeploySettings.
    if (auto timetable = value("lotteryTimetable")) {
        s.lotteryTimetable = std::move(*timetable);
    }

    const auto key = value("fixedKey");
    if (!key) {
        return fail("fixedKey", " 缺失");
    }
    if (!isKeyForm(*key)) {
        return fail("fixedKey", " 必须是15个数字或小写字母");
    }
    s.fixedKey = *key;

    const auto factor = value("answerFactor");
    if (!factor) {
        return fail("answerFactor", " 缺失");
    }
    // Zero is refused because it would make every rand × factor 0. At the upper bound, 9999 ×
    // 922337203685477 is 9222449699651084523, just below the int64_t maximum of
    // 9223372036854775807.
    const auto answerFactor = text::readWholeNumber(*factor, 1, kMaxAnswerFactor);
    if (!answerFactor) {
        return fail("answerFactor", " 必须是正整数");
    }
    s.answerFactor = *answerFactor;

    if (const auto offset = value("lotteryUtcOffset")) {
        // The range is 14 hours either way, in minutes; the default of 480 is UTC+8.
        const auto minutes = text::readWholeNumber(*offset, -14 * 60, 14 * 60);
        if (!minutes) {
            return fail("lotteryUtcOffset", " 必须是 -840 到 840 之间的分钟数");
        }
        s.lotteryUtcOffsetMinutes = static_cast<int>(*minutes);
    }
    if (auto name = value("lotteryName")) {
        if (!isLotteryNameForm(*name)) {
            // The message holds the character limit and so is built at run time, while fail takes
            // a plain C string.
            load.error = deploySettingError(path, "lotteryName",
                                            " 必须是1到" + std::to_string(kMaxLotteryNameChars) +
                                                "个字符的UTF-8文字，不含控制字符");
            return load;
        }
        s.lotteryName = std::move(*name);
    }
    if (!readServerSettings(value, s, load.error, path)) {
        return load;
    }
    // Reached only after every check has passed; the earlier returns leave ok false.
    load.ok = true;
    return load;
}

} // namespace net
