#pragma once

#include <QString>
#include <utility>

// Outcome of a parser or a checked builder: a value, or an error text that
// says why the input was refused.
// Check it before reading Value, or read it through ValueOr.
template <typename T>
struct [[nodiscard]] CodecResult
{
    T Value{};
    QString Error;

    bool Ok() const { return Error.isEmpty(); }
    explicit operator bool() const { return Ok(); }
    // The value when the input was accepted, else the fallback.
    T ValueOr(T fallback) const { return Ok() ? Value : std::move(fallback); }

    static CodecResult Success(T value) { return CodecResult{std::move(value), QString()}; }
    static CodecResult Failure(const QString &error) { return CodecResult{T{}, error}; }
};
