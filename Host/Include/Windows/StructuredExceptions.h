// Structured exceptions: processor faults, and every C++ exception as well, taken where a filter accepts
// them.
#pragma once

#include <cstdint>
#include <functional>

namespace Windows {

using ExceptionCode = uint32_t;

inline constexpr ExceptionCode kAccessViolation = 0xC0000005;
inline constexpr ExceptionCode kIllegalInstruction = 0xC000001D;
inline constexpr ExceptionCode kIntegerDivideByZero = 0xC0000094;
inline constexpr ExceptionCode kCppException = 0xE06D7363;

// What a filter answers.
inline constexpr int32_t kExceptionContinueSearch = 0;
inline constexpr int32_t kExceptionExecuteHandler = 1;

// As `__try { work(); } __except (filter(code)) {}`: false when the filter accepted an exception, which then
// ends here; one that it doesn't accept goes on to the guard outside, or ends the program. Guards may be
// nested.
//
// A fault abandons the work without unwinding it. So own locks, frames and completions outside the guard, and
// let the work take them by reference. Builds with sanitizers catch nothing, as that would hide faults.
[[nodiscard]] bool TryExcept(const std::function<void()>& work,
                             const std::function<int32_t(ExceptionCode)>& filter);

} // namespace Windows
