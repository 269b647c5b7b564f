/*
 * Forwards the host's asynchronous calls to the clip's reader. BindReader must come first: until a
 * reader is bound, the I/O calls answer Error. Requests without formats are turned away before
 * they reach the reader.
 */
#include "AsyncTarquil.h"

#include "Diagnostics.h"
#include "QTNativeMPEGReader.h"
#include "SuiteCache.h"

#include <zebmediatypes/Time.h>

namespace Tarquil {

AsyncTarquil::~AsyncTarquil()
{
    // Runs while mReader is still held, so I/O is told to stop before the pointer is released.
    if (mReader) mReader->StopAsyncIO();
}

void AsyncTarquil::BindReader(ReaderPtr reader)
{
    mReader = std::move(reader);
    if (mReader) mReader->PrepareAsyncIO();
}

HostResult AsyncTarquil::InitiateAsyncIO(const imSourceVideoRec& request)
{
    if (!mReader) return HostResult::Error;
    return request.Formats().empty() ? HostResult::OtherError : mReader->InitiateAsyncIO(request);
}

HostResult AsyncTarquil::CancelAsyncIO(const imSourceVideoRec& request)
{
    if (!mReader) return HostResult::Error;
    return request.Formats().empty() ? HostResult::OtherError : mReader->CancelAsyncIO(request);
}

HostResult AsyncTarquil::StopAsyncIO()
{
    return mReader ? mReader->StopAsyncIO() : HostResult::Error;
}

HostResult AsyncTarquil::AliasFrameRequest(AsyncAliasRec& record)
{
    constexpr double kSlowestReverseScrub = -4.0;
    auto* reader = dynamic_cast<QTNativeMPEGReader*>(mReader.get());
    const double rate = record.playbackRate;
    // A missing reader fails the cast too and gives Unsupported. Slow reverse playback is refused:
    // -2.0 stops here, while -4.0, 0.0 and forward rates go on.
    if (!reader || (rate > kSlowestReverseScrub && rate < 0.0)) return HostResult::Unsupported;

    const std::optional<int32_t> frame = reader->TimeToFrameIndex(record.frameTime);
    const std::optional<int32_t> decodable =
        frame ? reader->FindDecodableFrame(*frame, rate > 0.0) : std::nullopt;
    if (!decodable) return HostResult::Unsupported;

    // The frame index is turned back into ticks at the reader's own frame rate, so the host
    // receives a time, not an index.
    record.frameTime =
        zebmediatypes::TickTime(*decodable, Importer::FrameRateOf(reader->GetTicksPerFrame())).Ticks();
    IMPORTER_TRACE("FastScrubbing", 6, "Alias request for frame: ", *frame,
                   ", nearest I frame: ", *decodable);
    return HostResult::Ok;
}

HostResult AsyncTarquil::EntrySelector3(void* /*record*/)
{
    return mReader ? HostResult::NotHandled : HostResult::Error;
}

} // namespace Tarquil
