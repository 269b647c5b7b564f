// The audio stream that a clip's reader serves. When all of the movie's sound is PCM it is read natively;
// otherwise the MPEG engine decodes it or, failing that, the platform's decoder. Any thread may call.
#pragma once

#include "ClipFiles.h"
#include "StreamDecisions.h"
#include "VideoInfo.h"

#include <HostSDK/HostParams.h>
#include <HostSDK/Records.h>
#include <zebcore/Threads.h>

#include <span>

namespace Importer {
class MainConceptAudioReader;
class QTNativeAudioTrackReader;
} // namespace Importer

namespace Sonnel {
class Decoder;
}

namespace Tarquil {

class ClipAudio {
public:
    // The files must outlive this object.
    ClipAudio(const ClipFiles& files, const BasicSuite* basic);
    ~ClipAudio();

    // Chooses the reader of the stream that the record names and fills the record's audio fields. In a movie
    // that may grow, sound and video are cut to the shorter of the two. There must be a track.
    HostResult GetAudioInfo(std::span<const QT::TrackRef> tracks, const FileAccessRec& file,
                            imFileInfoRec8& info, VideoInfo& video, StreamDecisions& decisions);

    HostResult ReadAudio(const imImportAudioRec7& request);
    // Only the platform's decoder knows one.
    HostResult GetAudioChannelLayout(AudioChannelLayoutRec& record) const;

    // Lets go of the file until the next read.
    void Quiet();
    void WakeMPEGAudioReader();

private:
    HostResult OpenNatively(std::span<const QT::TrackRef> tracks, imFileInfoRec8& info);
    HostResult OpenDecoder(const FileAccessRec& file, imFileInfoRec8& info);
    HostResult ReadThroughEngine(const imImportAudioRec7& request);
    bool ReplaceEngineReader();

    const ClipFiles& mFiles;
    const BasicSuite* mBasicSuite;
    mutable zebcore::threads::RecursiveMutex mMutex;
    uint32_t mStream = 0;

    // At most one of the three exists.
    std::unique_ptr<Importer::QTNativeAudioTrackReader> mTrackReader;
    std::unique_ptr<Importer::MainConceptAudioReader> mEngineReader;
    std::unique_ptr<Sonnel::Decoder> mPlatformDecoder;

    uint32_t mEngineChannelCount = 0;
    bool mEngineHasFailed = false;
};

} // namespace Tarquil
