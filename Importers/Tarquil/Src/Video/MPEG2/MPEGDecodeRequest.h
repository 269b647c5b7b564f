// Turns a request for an MPEG-2 frame into frames in the host's cache: it reads the frame's picture with
// those that it depends on, and decodes them as one group. The pass-through formats get one coded picture.
#pragma once

#include "GroupDecodeRequest.h"
#include "MPEGDecoderState.h"
#include "MPEGHeaders.h"
#include "PictureReads.h"

#include <Lumbra/Convert.h>
#include <zebmediatypes/Time.h>

namespace Tarquil {

class MPEGDecodeRequest final : public GroupDecodeRequest {
public:
    MPEGDecodeRequest(zebcore::threads::ExecutorPtr executor, std::shared_ptr<DecoderState> state,
                      std::shared_ptr<Importer::AsyncFile> file, const RequestedFrame& requested,
                      zebmediatypes::FrameRate rate);

    Status InitiateIO(Completion completion) override;
    Status DoCPUProcessing() override;
    Status Cancel() override;
    Status CancelDecode() override { return Cancel(); }
    // Frames that the decode added with the plain add are looked up the same way.
    Importer::Frame GetFrameFromCache(int32_t frame) const override;

    // Whether it failed for what the pictures hold, and not for want of memory or of a read.
    bool FoundUndecodablePicture() const { return mFoundUndecodablePicture; }

    // For debugging: writes the group as an elementary stream.
    void DumpGOPToFile() const;

private:
    struct Picture {
        int64_t storageFrame = 0;
        int64_t frame = 0; // by the dependency records
        PictureReads::Buffer buffer;
        PictureHeaders headers{};

        bool IsReference() const { return headers.type != PictureType::B; }
    };

    bool IsPassThrough() const;
    void ReleaseInFlightFrames() { mMarks.ReleaseAll(); }
    void ReleaseGroup();

    Status ReadFromDisk() override;
    Status SkipCancelled() const;
    Status ReadUnlessProduced();
    Status ReadGOP();
    Status ReadPictures(const GOPPlan& plan);
    Status AssembleGroup();
    bool KeepsPicture(const Picture& picture, int intraPictures, int predictedPictures, bool isClosed) const;
    Status ReadCompressedFrame();

    Status DecodeGOP();
    MPEG2Decoder* FindDecoder();
    bool DecodeNextPicture(MPEG2Decoder& decoder, Importer::Frame& frame, int32_t& temporalReference,
                           int32_t& pictureType, bool isKept);
    Importer::Frame CreateOutputFrame(int32_t height) const;
    bool AgreesWithRecords(const Picture& picture, int64_t numbered) const;
    Status CacheCompressedFrame();
    Status RefusePicture();
    Status AbandonDecoder();

    const std::shared_ptr<DecoderState> mState;
    const std::shared_ptr<Importer::AsyncFile> mFile;
    const zebmediatypes::FrameRate mRate;
    const LmbPixelFormat mRendererCode; // of the requested format
    InFlightPictures::Marks mMarks;
    // While its group waits for the decoder or is decoded. Only the request's own stages touch it: a
    // cancelled request gives it back when the queue lets the request go.
    GroupBacklog::Place mBacklogPlace;
    std::vector<Picture> mGroup; // in coded order; after assembly, those in the group buffer
    Importer::Frame mGroupBuffer;
    bool mFoundUndecodablePicture = false;
};

} // namespace Tarquil
