// What the host does with a structured exception in a call that it guards.
#pragma once

#include <Windows/StructuredExceptions.h>

namespace zebcore::utility::exceptions {

// The filter of a guard around a call into a decoder: reports the exception with the guard's source, line and
// name, and answers kExceptionExecuteHandler when the guard is to handle it, which the flag asks for, or else
// kExceptionContinueSearch.
int32_t InternalHiddenFilterWindowsSEHException(Windows::ExceptionCode code, bool handle, const char* source,
                                                int32_t line, const char* function);

} // namespace zebcore::utility::exceptions
