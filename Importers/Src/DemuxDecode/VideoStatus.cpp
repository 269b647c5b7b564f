/*
 * Translates decoder errors into the engine's statuses and logs whatever exception is being
 * handled.
 */
#include "VideoStatus.h"

#include <zebcore/Debug.h>

#include <stdexcept>

namespace tovrin {

VideoStatus MapVendorStatus(Brasque::CodecErrorType status)
{
    using enum Brasque::CodecErrorType;
    switch (status) {
    case None: return VideoStatus::Ok;
    case BadParameter: return VideoStatus::BadParameter;
    case OutOfMemory: return VideoStatus::OutOfMemory;
    case Unsupported: return VideoStatus::Unsupported;
    case DecodeFailed: return VideoStatus::DecodeFailed;
    // Codes without a case of their own still count as a failure for IsFailure.
    default: return VideoStatus::Failed;
    }
}

void LogException()
{
    try {
        // Rethrows to recover the exception's type. Outside a handler there is nothing to rethrow,
        // and the program would terminate.
        throw;
    } catch (const std::exception& exception) {
        zebcore::logging::LogException(exception, "");
    } catch (...) {
        zebcore::logging::LogException(std::runtime_error("unknown exception"), "");
    }
}

} // namespace tovrin
