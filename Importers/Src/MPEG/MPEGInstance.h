// One media file opened through the codec SDK's file importer. It owns the SDK's states for the file, lets
// the SDK read through the file's shared record, and finds or writes the index files. For one thread at a
// time.
#pragma once

#include "AppDataPerFile.h"
#include "HWDecState.h"
#include "MPEGIndexFiles.h"

#include <Brasque/CodecFactory.h>
#include <CodecSDK/FileImporter.h>

#include <vector>

namespace Importer {

// A state that the SDK has opened is closed before it is freed; one that it never opened is only freed.
struct CloseMPEGInfo {
    void operator()(mpegInInfo* info) const;
};
struct FreeMPEGInfo {
    void operator()(mpegInInfo* info) const;
};
using MPEGInfoPtr = std::unique_ptr<mpegInInfo, CloseMPEGInfo>;
using UnopenedMPEGInfoPtr = std::unique_ptr<mpegInInfo, FreeMPEGInfo>;

// One state of the SDK, one open hardware decoder, or both.
struct MPEGInstanceRecord {
    static constexpr int32_t kNoFrame = -1;

    MPEGInfoPtr info;
    int32_t positionKey = kNoFrame; // the video frame that it was last used for
    std::shared_ptr<HWDecState> hardware{};
};

struct MPEGOpenRequest {
    int32_t stream = 0;
    bool noIndex = false;

    // For video.
    int32_t width = 0;
    int32_t height = 0;
    bool fixFrameData = false;
    bool software = false;
};

class MPEGInstance {
public:
    enum class Purpose { Audio, Video };

    MPEGInstance(const std::u16string& path, Purpose purpose) : MPEGInstance(std::vector{path}, purpose) {}
    // For a file in several segments.
    MPEGInstance(std::vector<std::u16string> paths, Purpose purpose);
    ~MPEGInstance();

    // Adds a state and makes it the current one. When the SDK makes none, the answer is Ok all the same.
    HostResult Open(const MPEGOpenRequest& request);
    void Sleep();
    void Wake();
    void CloseDecoders();
    // Also gives the file back.
    void Close();

    // The state from which the frame is best reached, which may be a new one; kNoFrame asks for the current.
    mpegInInfo* FindRecord(int32_t frame);
    // Null unless a state is open.
    mpegInInfo* GetCurrentInfo() const { return mCurrentInfo; }

    // Null unless a hardware decoder is open.
    HWDecState* GetHardwareState() const { return mHardware.get(); }
    // The one from which the frame is best reached, which may be a new one.
    HWDecState* AcquireHardwareDecoderForFrame(int32_t frame);
    void CloseHardwareDecoders();
    // Without a hardware decoder the first answers Default, and the second MainConcept.
    Brasque::CodecVendor GetDecoderVendor() const;
    Brasque::CodecVendor GetDecoderVendorOrSoftware() const;

    bool NeedsVendorDecoder() const;
    HostResult FallBackToVendorDecoder();
    DecoderPath GetDecoderPath() const { return mDecoderPath; }
    const MPEGDecodeOptions& GetDecodeOptions() const { return mDecodeOptions; }

    bool IsHostIOActive() const { return mHostIO != nullptr; }
    bool IsVendorImportDisabled() const { return mVendorImportDisabled; }

    // From the stream asked for to the SDK's. While it is empty they are the same, and otherwise a stream
    // that it lacks is the SDK's first.
    std::map<int32_t, int32_t> streamMap;
    bool isClosedForReading = false;
    bool needsReposition = false; // the next read of samples must seek first

private:
    using VendorResult = CodecSDK::FileImporter::Result;

    struct Allocation {
        MPEGInfoPtr info{};
        HostResult error = HostResult::Ok;
        bool retry = false;
    };

    struct VendorOpen {
        VendorResult result = VendorResult::Ok;
        bool wentWithoutIndex = false;
        bool hostRefusedRead = false;
    };

    const std::u16string& Path() const { return mPaths.front(); }
    HostIOSuiteFile* GetHostIOFile() const { return mHostIO && mFile ? mFile->hostIOFile.get() : nullptr; }
    void CheckOutFile();
    void AddRecord(MPEGInfoPtr info, int32_t positionKey = MPEGInstanceRecord::kNoFrame);

    // MPEGInstanceOpen.cpp
    Allocation AllocateMPEGInfo(bool noIndex);
    Allocation DoAllocateMPEGInfo(bool noIndex);
    VendorOpen OpenVendorState(mpegInInfo& info, bool noIndex);
    void InstallIOCallbacks(mpegInInfo& info, bool noIndex) const;
    void ChooseStream(mpegInInfo& info);
    bool ConfirmHEVCDecoding(mpegInInfo& info, bool isInstalled);
    HostResult FinishAllocation(mpegInInfo& info, bool wentWithoutIndex) const;

    // MPEGInstanceVideo.cpp
    void ApplyVideoRequest(const MPEGOpenRequest& request, mpegInInfo* info);
    void SetDecoderPreferences(mpegInInfo* info);
    bool ChooseDecoderPath(const mpegInInfo& info);
    // The distance is the least for which an open hardware decoder repositions.
    std::optional<size_t> SelectRecord(int32_t frame, std::optional<uint32_t> hardwareDistance = {}) const;
    MPEGInstanceRecord& MarkAsUsedLast(size_t record);

    // MPEGInstanceHardware.cpp
    std::shared_ptr<HWDecState> OpenHardwareDecoder();
    static void InstallEngineSuites();
    void ReleaseHardwareDecoders();

    std::vector<std::u16string> mPaths; // never empty
    const bool mIsVideo;
    const HostFileIO* mHostIO = nullptr;
    CheckedOutFile mFile;                     // outlives the records, which read through it
    std::vector<MPEGInstanceRecord> mRecords; // the most recently used last
    mpegInInfo* mCurrentInfo = nullptr;
    std::vector<uint8_t> mSnapshot; // of the first record that opened, for later ones to start from
    int32_t mStream = 0;

    MPEGDecodeOptions mDecodeOptions;
    std::shared_ptr<HWDecState> mHardware;
    DecoderPath mDecoderPath = DecoderPath::Automatic;
    bool mVendorDecodingConfirmed = false;
    bool mHardwareFallback = false;
    bool mVendorImportDisabled = false;
};

} // namespace Importer
