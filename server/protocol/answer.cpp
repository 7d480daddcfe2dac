/*
 * Builds the JSON answer texts and enciphers what goes into them. errorAnswer() and
 * successAnswer() both end in answerText(), which serialises through jsonText(). Enciphering is a
 * separate, earlier step whose hex result is then passed in as ordinary data, and no state is kept
 * between calls.
 */
#include "server/protocol/answer.h"

#include "net/cipher.h"

namespace server {

std::string_view messageOf(ErrorCode code) {
    switch (code) {
    case ErrorCode::Ok:
        return "";
    case ErrorCode::BadKey:
        return "请求密钥无效或已过期";
    case ErrorCode::BadRequest:
        return "请求数据无法解析";
    case ErrorCode::UnknownFunction:
        return "未知的功能";
    case ErrorCode::BadToken:
        return "访问令牌错误";
    case ErrorCode::BadParameter:
        return "参数错误";
    case ErrorCode::TooLarge:
        return "请求数据过大";
    case ErrorCode::Internal:
        return "服务器内部错误";
    case ErrorCode::Busy:
        return "请求过于频繁，请稍后再试";
    }
    return "服务器内部错误";
}

std::string jsonText(const nlohmann::ordered_json& value) {
    // The default strict handler makes dump() throw on invalid UTF-8; with replace it writes
    // U+FFFD instead.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string answerText(int errcode, std::string_view msg, std::string_view data) {
    nlohmann::ordered_json answer;
    answer["errcode"] = errcode;
    answer["msg"] = msg;
    answer["data"] = data;
    return jsonText(answer);
}

std::string errorAnswer(ErrorCode code) {
    return answerText(static_cast<int>(code), messageOf(code), "");
}

std::string successAnswer(std::string_view data) {
    return answerText(0, "", data);
}

std::string answerKeyText(int rand, int64_t answerFactor) {
    // Rand 50000 with factor 100000 gives "5000000000", which needs the 64-bit product.
    return std::to_string(int64_t{rand} * answerFactor);
}

std::string encipherData(std::string_view plainJson, int rand, int64_t answerFactor,
                         std::string_view fixedKey) {
    // RC4 keeps the length and hex doubles it: 10 bytes of JSON become 20 digits here and 40 in
    // the answer.
    const std::string inner = net::bytesToHex(net::rc4(plainJson, answerKeyText(rand, answerFactor)));
    return net::bytesToHex(net::rc4(inner, fixedKey));
}

std::string encipherRequestKey(std::string_view key, std::string_view fixedKey) {
    return net::bytesToHex(net::rc4(key, fixedKey));
}

} // namespace server
