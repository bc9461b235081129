// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A value or the reason why there is none. The model never shows errors itself: it hands
// the reason to the caller (the shell shows it, zelk-setup prints it).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zelk {

struct Error {
    std::string message;       // one plain sentence or two: what failed and what to do
    std::int64_t offset = -1;  // byte offset in the file the error is about, -1 when none
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<1>(v_); }
    const std::string& message() const { return error().message; }

private:
    std::variant<T, Error> v_;
};

// Success or the reason of a failure, for operations that produce nothing.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)) {}
    static Status success() { return {}; }

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }
    const std::string& message() const { return error_->message; }

private:
    std::optional<Error> error_;
};

}  // namespace zelk
