// One stream of a movie, open in an importer object of its own. The wrappers throw an ImportError when their
// selector fails; any other selector is a Call away.
#pragma once

#include "ImportError.h"
#include "ImporterModule.h"

#include <Plenar/Plenar.h>

#include <functional>
#include <optional>
#include <vector>

namespace Client {

struct FrameRequest {
    int32_t index = 0;
    FrameFormat format{}; // zeros stand for the clip's own size, and for the first format that it offers
    RequestMode mode = RequestMode::Playing;
    double playbackRate = 1;
    zebcore::utility::Guid colorSpace{};
};

struct Caption {
    uint64_t time = 0;
    uint64_t timescale = 0;
    CaptionFormat format{};
    std::vector<uint8_t> data;

    bool operator==(const Caption&) const = default;
};

// The samples of each channel.
using AudioChannels = std::vector<std::vector<float>>;

class Clip {
public:
    // Opens the file and asks for the stream's information. Only a failed open throws, since some selectors
    // serve a stream that the importer wouldn't describe.
    Clip(const Module& module, const std::filesystem::path& file, uint32_t stream = kVideoStream);
    ~Clip() { Close(); }
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    const Module& GetModule() const { return mModule; }
    const std::u16string& Path() const { return mPath; } // absolute
    PoolID Pool() const { return mPool; }
    void* Object() const { return mObject; }

    // Puts the importer object into the record's slot and passes the record as the second parameter.
    HostResult Call(Selector selector, auto& record) const
    {
        record.importer = mObject;
        return mModule.Call(selector, nullptr, &record);
    }
    // The same for the selectors that take their record first.
    HostResult CallFirst(Selector selector, auto& record) const
    {
        record.importer = mObject;
        return mModule.Call(selector, &record);
    }

    void Quiet() const;
    void Reopen();
    void Close();

    // Asks again; the answers below are those of the last time.
    HostResult QueryInfo();
    HostResult InfoResult() const { return mInfoResult; }
    const imFileInfoRec8& Info() const { return mInfo; }
    const std::u16string& CodecDescription() const { return mCodecDescription; }
    bool HasVideo() const { return IsDescribed(mInfoResult) && mInfo.hasVideo; }
    bool HasAudio() const { return IsDescribed(mInfoResult) && mInfo.hasAudio; }
    int32_t FrameCount() const;
    const std::vector<HostPixelFormat>& PixelFormats() const { return mPixelFormats; }
    // The source settings that go with every frame request; empty for most clips.
    std::span<uint8_t> Settings() const;
    // Null unless they are of that kind.
    template <typename Record>
    Record* SettingsAs() const
    {
        auto* record = reinterpret_cast<Record*>(Settings().data());
        return Settings().size() == sizeof(Record) && record->type == Record::kType ? record : nullptr;
    }
    // Returns when the user has closed it.
    void ShowSettingsDialog() const;

    // The request's format with its zeros filled in.
    FrameFormat FormatOf(const FrameRequest& request) const;
    // The record refers to the format and the slot, which must outlive it.
    imSourceVideoRec RecordOf(const FrameRequest& request, const FrameFormat& format, Qpix& slot) const;
    int64_t TimeOf(int32_t frame) const;
    Pln::PlenarPtr ReadFrame(const FrameRequest& request) const;

    // Fills every channel, all of which have the same length.
    void ReadAudio(int64_t position, AudioChannels& channels) const;
    AudioChannels ReadAudio(int64_t position, uint32_t frameCount) const;

    // By default with times as whole timecodes at the clip's own rate.
    std::string Description(std::optional<uint32_t> timeDisplayFlags = {}) const;
    // Its texts are empty where the movie has none.
    TimeInfoRec TimeInfo() const;
    std::vector<std::u16string> Files() const;
    // Gives each caption sample to `receive` in turn, and a movie without captions none.
    void ScanCaptions(const std::function<void(const Caption&)>& receive) const;

private:
    const Module& mModule;
    std::u16string mPath;
    FourCC mFileType;
    PoolID mPool;
    void* mObject = nullptr;

    HostResult mInfoResult = HostResult::Error;
    imFileInfoRec8 mInfo;
    std::u16string mCodecDescription;
    std::vector<HostPixelFormat> mPixelFormats;
};

// Another audio stream of the clip's file, and all those after the clip's own. Each has been described.
std::unique_ptr<Clip> OpenStream(const Clip& first, uint32_t stream);
std::vector<std::unique_ptr<Clip>> OpenFurtherStreams(const Clip& first);

// Takes over a reference that the importer handed out.
Pln::PlenarPtr AdoptFrame(Qpix reference);

} // namespace Client
