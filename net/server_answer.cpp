#include "net/server_answer.h"

#include "text/number.h"

namespace net {

bool ServerAnswer::isOk() const {
    // An absent or non-numeric errcode would read as 0 by the integer rule; it is no success.
    const std::string code = text::narrowFullWidth(errorCode());
    size_t first = code.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && (code[first] == '+' || code[first] == '-')) {
        ++first;
    }
    if (first >= code.size() || code[first] < '0' || code[first] > '9') {
        return false;
    }
    return text::textToInt(code) == 0;
}

} // namespace net
