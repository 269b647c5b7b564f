// The base of asynchronous importer objects, and the second entry, through which the host drives them.
#pragma once

#include <HostSDK/Records.h>

namespace Importer {

class AsyncImporter {
public:
    virtual ~AsyncImporter() = default;

    virtual HostResult InitiateAsyncIO(const imSourceVideoRec& /*request*/)
    {
        return HostResult::Unsupported;
    }
    virtual HostResult CancelAsyncIO(const imSourceVideoRec& /*request*/) { return HostResult::Unsupported; }
    virtual HostResult EntrySelector5(const imSourceVideoRec& /*request*/) { return HostResult::Unsupported; }
    virtual HostResult StopAsyncIO() { return HostResult::Unsupported; }
    // Ok when it has moved the request to a frame that is cheaper to decode.
    virtual HostResult AliasFrameRequest(AsyncAliasRec& /*record*/) { return HostResult::Unsupported; }
    virtual HostResult EntrySelector7(void* /*record*/) { return HostResult::Unsupported; }
    virtual HostResult EntrySelector3(void* /*record*/) { return HostResult::NotHandled; }

    HostResult Dispatch(AsyncSelector selector, void* record);
};

// The object that a call is meant for, if any. For Delete it deletes the object and answers null.
AsyncImporter* AsyncImporterFromRecord(AsyncSelector selector, void* record);

// No exception leaves it.
HostResultCode AsyncImporterEntry(int32_t selector, void* record);
AsyncEntryFunction* GetAsyncImporterEntry();

} // namespace Importer
