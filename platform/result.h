// platform/result.h: the outcome of a call that can fail, with the reason.
//
// The convention for every fallible call of the program: it returns
// `[[nodiscard]] platform::io_result` (platform/write_fs.h: 0 or an errno
// value) when it gives nothing back, `platform::result<void>` when it gives
// nothing back but its failure has more to say than the errno value, and
// `platform::result<T>` when it gives a value. A failed result<T> holds an errno value (EIO, ETIMEDOUT, ...; the
// nearest one where the cause is not a system call) and, where the caller
// has more to say than the system's message, a text naming thing and cause
// ("https: example.org: answered status 404"). `std::optional` stays for an
// absent value that is no failure (no EXIF in a photo); a bare `bool` stays
// for questions (is_hidden) and for "not now" outcomes (try_lock).
//
// Values, any thread; nothing here throws except std::bad_alloc.
#pragma once

#include "platform/write_fs.h"

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace platform {

// A value of type T, or the failure that stopped the call from making one.
template <class T>
class [[nodiscard]] result {
public:
    result(T value) : m_value(std::move(value)) {}  // NOLINT: a value is a success

    // A failure with errno value `error` (never 0) and, optionally, its cause.
    static result failure(int error, std::string what = {}) { return result(error, std::move(what)); }
    // The failure `why` of a call without a value (never a success).
    static result failure(io_result why) { return result(why.error, {}); }
    // The failure of another call, its text kept (never a success).
    template <class U>
    static result failure(const result<U>& why)
    {
        return result(why.error().error, why.text());
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    // The value; only on success.
    T& value() & { return *m_value; }
    const T& value() const& { return *m_value; }
    T&& value() && { return *std::move(m_value); }
    T& operator*() & { return *m_value; }
    const T& operator*() const& { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }

    // The errno value of the failure; io_result::success() on success.
    io_result error() const { return io_result{m_error}; }
    // The failure's cause: its own text, else the system's message for its
    // errno value; empty on success.
    std::string text() const { return m_what.empty() ? error().text() : m_what; }

private:
    result(int error, std::string what) : m_error(error), m_what(std::move(what))
    {
        assert(error != 0 && "a failed result needs an errno value");
    }

    std::optional<T> m_value;
    int m_error = 0;
    std::string m_what;
};

// Success, or the failure of a call that gives nothing back, with its cause:
// an io_result that can say more than the system's message.
template <>
class [[nodiscard]] result<void> {
public:
    result() = default;  // success
    result(io_result why) : m_error(why.error) {}  // NOLINT: the same outcome

    static result success() { return {}; }
    // A failure with errno value `error` (never 0) and, optionally, its cause.
    static result failure(int error, std::string what = {}) { return result(error, std::move(what)); }
    // The failure `why` (never a success).
    static result failure(io_result why) { return result(why.error, {}); }
    // The failure of another call, its text kept (never a success).
    template <class U>
    static result failure(const result<U>& why)
    {
        return result(why.error().error, why.text());
    }

    bool ok() const { return m_error == 0; }
    explicit operator bool() const { return ok(); }

    // The errno value of the failure; io_result::success() on success.
    io_result error() const { return io_result{m_error}; }
    // The failure's cause: its own text, else the system's message for its
    // errno value; empty on success.
    std::string text() const { return m_what.empty() ? error().text() : m_what; }

private:
    result(int error, std::string what) : m_error(error), m_what(std::move(what))
    {
        assert(error != 0 && "a failed result needs an errno value");
    }

    int m_error = 0;
    std::string m_what;
};

}  // namespace platform
