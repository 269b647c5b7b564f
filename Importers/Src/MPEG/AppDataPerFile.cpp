/*
 * Shares one open file among the instances that read it, by counting users in a map keyed by path.
 * A checkout finds or makes the record and hands it out in a smart pointer whose deleter checks it
 * in again. The record's address then travels through the codec SDK as the callbacks' context, and
 * each callback finds the file from it. The checkout must therefore outlast the SDK's use of the
 * callbacks.
 */
#include "AppDataPerFile.h"

#include "Diagnostics.h"
#include "RecursiveLock.h"

#include <Quorn/PathUtils.h>

#include <algorithm>

namespace Importer {
namespace {

constexpr char kMapTrace[] = "SpannedFile";

class AppDataPerFileMap {
public:
    // Dormant entries have neither a spanned file nor a user, so only records that were never
    // fully checked in are traced.
    ~AppDataPerFileMap()
    {
        for (const auto& [key, record] : mRecords)
            if (record.spannedFile || record.useCount != 0)
                IMPORTER_TRACE(kMapTrace, 6,
                               "MPEGInstance SpannedFile stuck instance: ", record.spannedFile.get());
    }

    // `provideFile` runs under the lock, so two threads that open the same path can't both make a
    // file. The record's address can be handed out because a std::map doesn't move its elements
    // when others come and go.
    CheckedOutFile CheckOut(std::u16string key, const auto& provideFile)
    {
        const Importer::RecursiveLock lock(mMutex);
        AppDataPerFile& record = mRecords[key];
        provideFile(record);
        ++record.useCount;
        CheckedOutFile checkedOut(&record, {std::move(key)});
        IMPORTER_TRACE(kMapTrace, 6, "CheckOut: ", record.spannedFile.get(),
                       " Reference Count+ = ", record.useCount);
        return checkedOut;
    }

    void CheckIn(const std::u16string& key, AppDataPerFile& record)
    {
        const Importer::RecursiveLock lock(mMutex);
        --record.useCount;
        IMPORTER_TRACE(kMapTrace, 6, "CheckIn: ", record.spannedFile.get(),
                       " Reference Count- = ", record.useCount);
        // With two users the count goes from 2 to 1 and the file stays; the second check-in brings
        // it to 0 and drops it. After the erase below, `record` no longer exists.
        if (record.useCount > 0) return;
        record.spannedFile.reset();
        // A file read through spanned files keeps its entry, dormant; the host's file goes with its entry.
        if (record.hostIOFile) mRecords.erase(key);
    }

    size_t Count()
    {
        const Importer::RecursiveLock lock(mMutex);
        return mRecords.size();
    }

private:
    zebcore::threads::RecursiveMutex mMutex;
    std::map<std::u16string, AppDataPerFile> mRecords;
};

// The deleters use this map, so a checkout held in a static object must be let go before the map
// is destroyed.
AppDataPerFileMap perFileMap;

// The context must be the AppDataPerFile pointer itself, as the cast can't check it. A spanned
// file goes before the host's if a record has both, and a record with neither gives null.
MCExternalCBBase* FileOf(void* context)
{
    const auto& record = *static_cast<const AppDataPerFile*>(context);
    if (record.spannedFile) return record.spannedFile.get();
    return record.hostIOFile.get();
}

int32_t OpenCallback(void* context)
{
    MCExternalCBBase* file = context ? FileOf(context) : nullptr;
    return file ? file->Open() : MCExternalCBBase::kNoHandle;
}

int32_t SeekCallback(void* context, int32_t handle, uint64_t position)
{
    if (!context) return static_cast<int32_t>(ExternalFileResult::NoContext);
    MCExternalCBBase* file = FileOf(context);
    // Seek reports nothing back, so Ok below only means that there was a file to ask.
    if (file) file->Seek(handle, position);
    return static_cast<int32_t>(file ? ExternalFileResult::Ok : ExternalFileResult::NoFile);
}

int32_t ReadCallback(void* context, int32_t handle, uint8_t* buffer, int32_t size)
{
    if (!context) return static_cast<int32_t>(ExternalFileResult::NoContext);
    MCExternalCBBase* file = FileOf(context);
    // A negative size would become a huge one in the cast, so it is answered with 0 bytes, as is a
    // missing file.
    return file && size > 0 ? file->Read(handle, {buffer, static_cast<size_t>(size)}) : 0;
}

void CloseCallback(void* context, int32_t handle)
{
    if (MCExternalCBBase* file = context ? FileOf(context) : nullptr) file->Close(handle);
}

} // namespace

void CheckInAppDataPerFile::operator()(AppDataPerFile* record) const
{
    perFileMap.CheckIn(key, *record);
}

size_t CountKnownFiles()
{
    return perFileMap.Count();
}

CheckedOutFile CheckOutAppDataPerFile(std::span<const std::u16string> paths)
{
    if (paths.empty() || paths.front().empty()) return nullptr;
    return perFileMap.CheckOut(Quorn::PathUtils::ToNormalizedPath(paths.front()),
                               [&](AppDataPerFile& record) {
                                   // If the record already has a file, that one is shared and the
                                   // rest of this caller's paths are not looked at.
                                   if (!record.spannedFile)
                                       record.spannedFile = std::make_unique<SpannedFile>(paths);
                               });
}

CheckedOutFile CheckOutAppDataPerFile(const HostFileIO& host)
{
    HostFileIO::FileName name{};
    if (host.getCurrentFileName(&name) == Status::NotFound) return nullptr;
    const std::string_view text(name.begin(), std::ranges::find(name, '\0'));
    return perFileMap.CheckOut(zebcore::string::UTF8to16(text), [&](AppDataPerFile& record) {
        // The file keeps a reference to `host`, which must live until the last user has checked
        // the record in.
        if (!record.hostIOFile) record.hostIOFile = std::make_unique<HostIOSuiteFile>(host);
    });
}

CodecSDK::FileAccess FileAccessThrough(AppDataPerFile* record)
{
    // The size is read once, here. A null record gives a size of 0 and a null context, which the
    // callbacks answer with their failure values.
    const MCExternalCBBase* file = record ? FileOf(record) : nullptr;
    return {OpenCallback, OpenCallback, SeekCallback, ReadCallback, CloseCallback, file ? file->GetSize() : 0,
            record};
}

void SetFileCallbacks(mpegInInfo& info, AppDataPerFile* record)
{
    const CodecSDK::FileAccess access = FileAccessThrough(record);
    info.open = access.open;
    info.reopen = access.reopen;
    info.seek = access.seek;
    info.read = access.read;
    info.close = access.close;
    info.externalContext = access.context;
}

} // namespace Importer
