#include "AsyncTarquil.h"

namespace Tarquil {

AsyncTarquil::~AsyncTarquil()
{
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

HostResult AsyncTarquil::EntrySelector3(void* /*record*/)
{
    return mReader ? HostResult::NotHandled : HostResult::Error;
}

} // namespace Tarquil
