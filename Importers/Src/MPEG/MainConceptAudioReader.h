// Reads one audio stream of a file through an MPEG instance. For one thread at a time; readers that share an
// instance share a lock too.
#pragma once

#include "AudioHandler.h"
#include "MPEGInstance.h"

namespace Importer {

class MainConceptAudioReader {
public:
    explicit MainConceptAudioReader(const std::u16string& path);
    // The instance stays its owner's to open, put to sleep and wake.
    MainConceptAudioReader(std::shared_ptr<MPEGInstance> instance,
                           std::shared_ptr<zebcore::threads::RecursiveMutex> lock);
    MainConceptAudioReader(const MainConceptAudioReader&) = delete;
    MainConceptAudioReader& operator=(const MainConceptAudioReader&) = delete;

    // Opens the stream that the record's clip ID names and fills the record's audio fields. AC-3 is refused.
    HostResult Open(const FileAccessRec* file, imFileInfoRec8* info);
    CodecSDK::AudioType GetAudioType() const;
    // Once a read has failed, so does every later one that needs samples.
    HostResult GetAudio(const imImportAudioRec7& request) { return mHandler.Serve(request); }

    void Sleep();
    void Wake();
    // Lets go of the instance for good.
    void Reset();

private:
    static constexpr int64_t kMustSeek = -1;

    mpegInInfo* CurrentInfo() const { return mInstance ? mInstance->GetCurrentInfo() : nullptr; }
    HostResult SetUpChannels(const mpegInInfo& stream, imFileInfoRec8& info);
    bool SetUpSamples(const mpegInInfo& stream, imFileInfoRec8& info);
    void SetUpCache(const char16_t* path, uint32_t clipID);
    HostResult OnAudioHandlerCallback(int64_t position, uint32_t frames, std::span<uint8_t> raw,
                                      uint32_t& framesRead);
    HostResult ReadSamples(int64_t position, uint32_t frames, uint8_t* destination, uint32_t& framesRead);

    std::shared_ptr<MPEGInstance> mInstance;
    const bool mOwnsInstance;
    std::shared_ptr<zebcore::threads::RecursiveMutex> mLock;
    AudioHandler mHandler;
    const mpegInInfo* mLastInfo = nullptr;
    int64_t mNextReadPosition = kMustSeek;
};

} // namespace Importer
