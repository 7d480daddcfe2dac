#pragma once
// The one way a step that may fail says how it went: its value, or the text that says why not. The text
// is written for the person who reads it (an operator's log, a tool's error line), in the program's own
// words; the caller adds where it happened when it passes the failure on.
//
//     base::Result<Config> readConfig(const std::string& path);
//     auto config = readConfig(path);
//     if (!config) {
//         return base::fail("读取 " + path + " 失败：" + config.error());
//     }
//     use(*config);
//
// A Result must be looked at ([[nodiscard]]); reading the value of a failure, or the error of a
// success, is a fault of the caller and stops the program in every build.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

namespace base {

// Why a step failed; converts to a failed Result of any type.
struct Failure {
    std::string message;
};

inline Failure fail(std::string message) {
    return Failure{std::move(message)};
}

namespace detail {
[[noreturn]] inline void misread(const char* what) {
    std::fprintf(stderr, "base::Result: %s\n", what);
    std::abort();
}
} // namespace detail

template <class T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& {
        checkValue();
        return std::get<0>(state_);
    }
    T& value() & {
        checkValue();
        return std::get<0>(state_);
    }
    T&& value() && {
        checkValue();
        return std::get<0>(std::move(state_));
    }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    // The value, or `fallback` when the step failed.
    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

    const std::string& error() const {
        if (ok()) {
            detail::misread("error() of a success");
        }
        return std::get<1>(state_).message;
    }
    // The failure itself, to pass on as it stands: `return result.failure();`.
    Failure failure() const { return Failure{error()}; }

private:
    void checkValue() const {
        if (!ok()) {
            detail::misread(("value() of a failure: " + std::get<1>(state_).message).c_str());
        }
    }

    std::variant<T, Failure> state_;
};

// A step that gives nothing but may fail.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failed_(true), message_(std::move(failure.message)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }

    const std::string& error() const {
        if (ok()) {
            detail::misread("error() of a success");
        }
        return message_;
    }
    Failure failure() const { return Failure{error()}; }

private:
    bool failed_ = false;
    std::string message_;
};

// A success of the void kind, for symmetry in returns: `return base::ok();`.
inline Result<void> ok() {
    return {};
}

} // namespace base
