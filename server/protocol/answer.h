#pragma once
// The server's side of the answer format: every answer is a UTF-8 JSON object with "errcode", "msg" and
// "data", in that order ("data" last, so the client's search for the last quote-brace-quote lands in
// it). Enciphered data is hex(RC4(hex(RC4(UTF-8 JSON, answer key)), fixed key)), where the answer key is
// the decimal text of rand × answerFactor.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace server {

enum class ErrorCode : int {
    Ok = 0,
    BadKey = 1,          // unknown, used or expired request key
    BadRequest = 2,      // a body that cannot be deciphered or read
    UnknownFunction = 3, // "funname" names no function
    BadToken = 4,        // wrong access token
    BadParameter = 5,    // a parameter of the wrong form
    TooLarge = 6,        // a body above the size limit
    Internal = 7,        // the server could not do it (random source, database)
    Busy = 8,            // key requests from one address too fast, or too many keys outstanding
};

// The Chinese message the client shows for the code.
std::string_view messageOf(ErrorCode code);

// {"errcode":code,"msg":msg,"data":data}. Text that is not valid UTF-8 is replaced, never thrown on.
std::string answerText(int errcode, std::string_view msg, std::string_view data);
std::string errorAnswer(ErrorCode code);
std::string successAnswer(std::string_view data);

// Serialises JSON the same way (UTF-8 kept, invalid bytes replaced).
std::string jsonText(const nlohmann::ordered_json& value);

std::string answerKeyText(int rand, int64_t answerFactor);
std::string encipherData(std::string_view plainJson, int rand, int64_t answerFactor,
                         std::string_view fixedKey);
// The key request's data: hex(RC4(request key, fixed key)).
std::string encipherRequestKey(std::string_view key, std::string_view fixedKey);

} // namespace server
