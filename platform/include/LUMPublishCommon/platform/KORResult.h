#pragma once
#include <cstdint>

/// @file
/// The host's result codes.

/// A result code of the host: a 32-bit value, success when 0 or more, failure when negative.
using HRESULT = std::int32_t;

/// Success.
inline constexpr HRESULT S_OK = 0;
/// Success with a negative answer ("no", "nothing found"); still 0 or more.
inline constexpr HRESULT S_FALSE = 1;
/// Not implemented (a default hook, for one).
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
/// The object does not implement the interface asked for.
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
/// The operation was aborted (a request that could not be prepared, a cancel).
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
/// The operation failed; the function's own documentation says when.
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
/// Unexpected: a state the operation cannot work in.
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
/// The user lacks the access right asked for.
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
/// No memory was obtained.
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
/// An argument is missing or not usable; nothing was done.
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

/// @brief Whether a result code is a success.
/// @param hr the result code.
/// @return true when `hr` is 0 or more.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
/// @brief Whether a result code is a failure.
/// @param hr the result code.
/// @return true when `hr` is negative.
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
