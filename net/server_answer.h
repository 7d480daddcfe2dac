#pragma once
// A server answer: a JSON object with "errcode", "msg" and "data".

#include "net/json_value.h"

#include <string>

namespace net {

class ServerAnswer : public JsonValue {
public:
    // errcode read as an integer is 0 (so "0", 0 and "00" are all fine; an absent errcode is not).
    bool isOk() const;
    std::string message() const { return get("msg"); }
    std::string errorCode() const { return get("errcode"); }
};

} // namespace net
