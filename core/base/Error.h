#pragma once

#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zd::core {

// What kind of thing went wrong; callers branch on this, users read `text`.
enum class ErrorKind {
    Io,          // a file or folder could not be opened, read, written or renamed
    Format,      // input bytes do not follow the expected format
    Unsupported, // well-formed input that the program does not handle
    Device,      // a SCSI device failed or answered with sense data
    Network,     // a socket or protocol failure
    Cancelled,   // the user or the program asked to stop
    Invalid,     // an argument or setting out of range
};

// A failure as a value: its kind, where it happened (byte offset, sector, entry number; -1 when
// there is no such place) and the text shown to the user, already formatted.
struct Error {
    ErrorKind kind { ErrorKind::Io };
    std::string text;
    std::int64_t position { -1 };

    static Error io(std::string text, std::int64_t position = -1) { return { ErrorKind::Io, std::move(text), position }; }
    static Error format(std::string text, std::int64_t position = -1) { return { ErrorKind::Format, std::move(text), position }; }
    static Error unsupported(std::string text) { return { ErrorKind::Unsupported, std::move(text), -1 }; }
    static Error invalid(std::string text) { return { ErrorKind::Invalid, std::move(text), -1 }; }
    static Error cancelled(std::string text = {}) { return { ErrorKind::Cancelled, std::move(text), -1 }; }
};

// Either a value or an Error. Kept small on purpose: `ok()`, `value()`, `error()`.
template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_data(std::in_place_index<0>, std::move(value)) { }
    Result(Error error) : m_data(std::in_place_index<1>, std::move(error)) { }

    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(m_data); }
    T const& value() const& { assert(ok()); return std::get<0>(m_data); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(m_data)); }
    T* operator->() { return &value(); }
    T const* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    T const& operator*() const& { return value(); }

    Error const& error() const { assert(!ok()); return std::get<1>(m_data); }

private:
    std::variant<T, Error> m_data;
};

template<>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) { }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    Error const& error() const { assert(!ok()); return *m_error; }

private:
    std::optional<Error> m_error;
};

using Status = Result<void>;

}

// The result vocabulary is shared by every library of the engine, so it is named in the
// enclosing namespace as well: each library writes Result<T> and Status without a prefix.
namespace zd {
using core::Error;
using core::ErrorKind;
using core::Result;
using core::Status;
}
