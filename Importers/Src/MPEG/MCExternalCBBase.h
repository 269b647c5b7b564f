// A file as the codec SDK's external I/O sees it: a size, and handles that each have a position.
#pragma once

#include <cstdint>
#include <span>

namespace Importer {

class MCExternalCBBase {
public:
    static constexpr int32_t kNoHandle = -1;

    virtual ~MCExternalCBBase() = default;

    virtual uint64_t GetSize() const { return 0; }
    // A positive handle, or kNoHandle.
    virtual int32_t Open() { return 0; }
    virtual void Close(int32_t /*handle*/) {}
    virtual void Seek(int32_t /*handle*/, uint64_t /*position*/) {}
    // Answers how many bytes it got.
    virtual int32_t Read(int32_t /*handle*/, std::span<uint8_t> /*buffer*/) { return 0; }
};

enum class ExternalFileResult : int32_t { NoContext = -1, Ok = 0, NoFile = 1, NoOutput = 2 };

// The form of the open callback that answers a result and passes the handle out.
inline ExternalFileResult OpenExternalFile(MCExternalCBBase* file, int32_t* handle)
{
    if (!handle) return ExternalFileResult::NoOutput;
    const int32_t opened = file ? file->Open() : MCExternalCBBase::kNoHandle;
    if (opened < 1) return ExternalFileResult::NoFile;
    *handle = opened;
    return ExternalFileResult::Ok;
}

} // namespace Importer
