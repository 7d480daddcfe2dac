#pragma once
// Why a transfer brought no answer, as a person needs it to act on it: the kind, and a short Chinese
// text ("连接被拒绝", "连接超时", "找不到主机"…) to show beside the address that was tried.

#include <string>

namespace net {

enum class TransferCause { Refused, TimedOut, NameNotFound, TooLarge, NotWeb, Secure, Other };

struct TransferFailure {
    TransferCause cause = TransferCause::Other;
    std::string text;
};

} // namespace net
