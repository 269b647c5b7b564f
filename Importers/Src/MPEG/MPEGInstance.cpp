/*
 * Sets up and tears down the SDK states of one media file. The constructor settles the paths and
 * checks the file out; Open allocates a state, appends it as a record and, for video, tries a
 * hardware decoder on that record, turning to the SDK when HEVC gets none. The records, the
 * current-state pointer and the checked-out file are shared by all of this, and closing drops the
 * records before the file that they read through.
 */
#include "MPEGInstance.h"

#include "Diagnostics.h"
#include "MPEGEngine.h"

#include <Quorn/PathUtils.h>
#include <zebcore/Profiling.h>

namespace Importer {

void CloseMPEGInfo::operator()(mpegInInfo* info) const
{
    CodecSDK::FileImporter::Close(*info);
    CodecSDK::FileImporter::FreeInfo(info);
}

void FreeMPEGInfo::operator()(mpegInInfo* info) const
{
    CodecSDK::FileImporter::FreeInfo(info);
}

MPEGInstance::MPEGInstance(std::vector<std::u16string> paths, Purpose purpose)
    : mPaths(std::move(paths)), mIsVideo(purpose == Purpose::Video)
{
    // An empty list gets one empty path, because Path() takes the front element unchecked.
    if (mPaths.empty()) mPaths.emplace_back();
    for (std::u16string& path : mPaths)
        if (Quorn::PathUtils::IsNormalizedPath(path)) path = Quorn::PathUtils::Win::StripUNC(path);

    const HostFileIO* hostIO = GetMPEGEngineServices().fileIO;
    // Without usable host I/O the file is checked out by its paths instead, at the first
    // allocation.
    if (!hostIO || hostIO->isAvailable() != Status::Ok) return;
    mHostIO = hostIO;
    mVendorImportDisabled = mIsVideo && GetDebugDatabaseBool("Pellam.DisableMFImport", false);
    CheckOutFile();
}

MPEGInstance::~MPEGInstance()
{
    Close();
}

// One check-out serves all states of the instance.
void MPEGInstance::CheckOutFile()
{
    // Does nothing while the file is held, so each allocation may call it. It takes the file anew
    // after Close or after a failed first allocation gave it back.
    if (!mFile) mFile = mHostIO ? CheckOutAppDataPerFile(*mHostIO) : CheckOutAppDataPerFile(mPaths);
}

HostResult MPEGInstance::Open(const MPEGOpenRequest& request)
{
    const zebcore::debug::CodeProfiler profiler("MPEGInstance::Open");
    mStream = request.stream;
    Allocation allocation = AllocateMPEGInfo(request.noIndex);
    // This comes before OpenHardwareDecoder, which reads the options set here. It also runs when
    // the allocation gave no state; the sizes are then stored all the same.
    if (mIsVideo) ApplyVideoRequest(request, allocation.info.get());
    if (!allocation.info) return allocation.error;

    AddRecord(std::move(allocation.info));
    if (!mIsVideo) return HostResult::Ok;
    if (std::shared_ptr<HWDecState> state = OpenHardwareDecoder()) {
        // The new record and the instance share one decoder, so releasing it means resetting both
        // pointers.
        mHardware = mRecords.back().hardware = std::move(state);
        return HostResult::Ok;
    }
    // Without a hardware decoder, HEVC is the SDK's to decode.
    return mCurrentInfo->isHEVC ? FallBackToVendorDecoder() : HostResult::Ok;
}

void MPEGInstance::AddRecord(MPEGInfoPtr info, int32_t positionKey)
{
    mCurrentInfo = mRecords.emplace_back(MPEGInstanceRecord{std::move(info), positionKey}).info.get();
}

void MPEGInstance::Sleep()
{
    for (const MPEGInstanceRecord& record : mRecords) {
        if (!record.info) continue;
        IMPORTER_TRACE("MPEGInstance_Sleep", 6, "Sleep ", record.info.get());
        CodecSDK::FileImporter::Sleep(*record.info);
    }
}

void MPEGInstance::Wake()
{
    for (const MPEGInstanceRecord& record : mRecords) {
        if (!record.info) continue;
        const VendorResult result = CodecSDK::FileImporter::Wake(*record.info);
        IMPORTER_TRACE("MPEGInstance_Sleep", 6, "Wake ", record.info.get(), " returns ", result);
    }
}

void MPEGInstance::CloseDecoders()
{
    // A state opened later doesn't stand where the reader left off, so the next read has to seek.
    if (!mRecords.empty()) needsReposition = true;
    ReleaseHardwareDecoders();
    // It points into a record, so it is cleared before the records go.
    mCurrentInfo = nullptr;
    mRecords.clear();
}

void MPEGInstance::Close()
{
    CloseDecoders();
    mFile.reset();
    // Emptied so that the next allocation starts afresh and takes a new snapshot.
    mSnapshot = std::vector<uint8_t>();
}

} // namespace Importer
