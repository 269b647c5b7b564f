/*
 * Acts as the filter for structured exceptions: it reports the exception as a failed assertion,
 * with its code put into words, and then tells the system whether the handler is to run.
 */
#include <Windows/SystemInfo.h>
#include <zebcore/Debug.h>
#include <zebcore/Exceptions.h>

#include <array>
#include <cstdio>
#include <string>

namespace zebcore::utility::exceptions {

namespace {

std::string DescribeCode(Windows::ExceptionCode code)
{
    switch (code) {
    case Windows::kAccessViolation: return "access violation";
    case Windows::kIllegalInstruction: return "illegal instruction";
    case Windows::kIntegerDivideByZero: return "arithmetic fault";
    case Windows::kCppException: return "C++ exception";
    default: break;
    }
    // The longest text, such as "exception 0x80000003", takes 20 characters and a terminator, so
    // it fits.
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "exception 0x%08X", code);
    return text.data();
}

} // namespace

int32_t InternalHiddenFilterWindowsSEHException(Windows::ExceptionCode code, bool handle, const char* source,
                                                int32_t line, const char* function)
{
    // As after any assertion, a debugger stops here when the host's settings ask for it.
    if (debug::DoSimpleAssert({source, line, function}, "no structured exception", DescribeCode(code)) &&
        Windows::IsDebuggerPresent())
        Windows::DebugBreak();
    // The caller's flag decides only this result; the report above is made either way. Without it,
    // the search goes on to the outer handlers.
    return handle ? Windows::kExceptionExecuteHandler : Windows::kExceptionContinueSearch;
}

} // namespace zebcore::utility::exceptions
