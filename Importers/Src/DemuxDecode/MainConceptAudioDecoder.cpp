/*
 * Drives one of the codec SDK's stream objects through its function pointers: compressed bytes go
 * in through copyBytes, while setup, output registration and state questions go through
 * auxiliaryInfo. Init must succeed before Decode; it makes a new decoder and sets it up by the
 * stream type. Decode registers the output once, then alternates between pushing bytes and asking
 * whether they completed a frame.
 */
#include "MainConceptAudioDecoder.h"

#include "BufstreamFifoAdapter.h"
#include "Diagnostics.h"

#include <Halvic/VendorCallbacks.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace tovrin {

using CodecSDK::AuxiliaryID;

bool MainConceptAudioDecoder::IsMPEGAudio() const
{
    using enum CodecSDK::StreamType;
    return mDescription.streamType == MPEG1Audio || mDescription.streamType == MPEG2Audio;
}

MainConceptAudioDecoder::Error MainConceptAudioDecoder::Init()
{
    // A stream type that is neither AAC nor MPEG audio creates nothing, so Init answers
    // Unsupported.
    CreateAudioDecoder();
    return mDecoder ? ConfigureDecoder() : Error::Unsupported;
}

void MainConceptAudioDecoder::CreateAudioDecoder()
{
    const CodecSDK::Callbacks& callbacks = Halvic::GetMCCallbacks(Halvic::CallbackKind::General);
    if (IsAAC()) mDecoder.reset(CodecSDK::NewAACDecoder(callbacks));
    if (IsMPEGAudio()) mDecoder.reset(CodecSDK::NewMPEGAudioDecoder(callbacks));
}

MainConceptAudioDecoder::Error MainConceptAudioDecoder::ConfigureDecoder()
{
    return IsAAC() ? ConfigureAAC() : ConfigureMPEGAudio();
}

MainConceptAudioDecoder::Error MainConceptAudioDecoder::ConfigureAAC()
{
    CodecSDK::AACSetup setup;
    // Each byte starts as 0xFF, so a field that isn't assigned below reaches the SDK as all ones,
    // not as zero.
    std::memset(&setup, UCHAR_MAX, sizeof setup);
    setup.framing = CodecSDK::AACSetup::kFramesWithHeaders;
    setup.objectType = mDescription.objectType;
    setup.sampleRate = mDescription.sampleRate;
    setup.channelCount = mDescription.channels;
    setup.bytesPerSample = mBytesPerSample = CodecSDK::AACSetup::kSixteenBits;
    return Tell(AuxiliaryID::Configure, &setup, sizeof setup) > 0 ? Error::DecodeFailed : Error::None;
}

MainConceptAudioDecoder::Error MainConceptAudioDecoder::ConfigureMPEGAudio()
{
    Tell(AuxiliaryID::Reset);
    Tell(AuxiliaryID::ReadHeader);
    // The header has to go in before the output format is asked for; when no byte of it is taken,
    // the setup ends here.
    if (Push(mDescription.header) == 0) return Error::Unsupported;

    const CodecSDK::AudioOutputFormat* format = nullptr;
    Tell(AuxiliaryID::OutputFormat, static_cast<void*>(&format), sizeof(void*));
    if (format) mBytesPerSample = format->bitsPerSample / CHAR_BIT;
    return Tell(AuxiliaryID::Configure) == 0 ? Error::None : Error::DecodeFailed;
}

MainConceptAudioDecoder::Decoded MainConceptAudioDecoder::Decode(std::span<const uint8_t> packet,
                                                                 std::span<uint8_t> output,
                                                                 bool skipFirstFrame)
{
    CodecSDK::OutputRegistration room{output.data(), static_cast<uint32_t>(output.size())};
    if (!mDecoder || Tell(AuxiliaryID::Output, &room, sizeof room) != 0) return {Error::Unsupported};

    size_t produced = 0;
    while (!packet.empty() && produced < output.size()) {
        // The decoder was given this record's address, so rewriting it moves the output without
        // registering again. Its byteCount is the room left before a push and the frame's size
        // after it.
        room = {&output[produced], static_cast<uint32_t>(output.size() - produced)};
        const size_t taken = Push(packet);
        packet = packet.subspan(taken);
        // With 4,096 bytes of output and 3,000 produced, at most 1,096 are added, whatever size
        // the SDK reports.
        const size_t frameBytes = std::min(DecodedFrameBytes(room), output.size() - produced);
        // A push that takes nothing and completes nothing would repeat for ever.
        if (taken == 0 && frameBytes == 0) return {Error::DecodeFailed, produced};
        // A skipped frame isn't counted, so the next one is written over it.
        if (frameBytes > 0 && !std::exchange(skipFirstFrame, false)) produced += frameBytes;
    }
    return {Error::None, produced};
}

// 0 when the last push completed no frame.
size_t MainConceptAudioDecoder::DecodedFrameBytes(const CodecSDK::OutputRegistration& room)
{
    if (!(static_cast<uint32_t>(Tell(AuxiliaryID::State)) & CodecSDK::kFrameDecoded)) return 0;
    if (room.byteCount == 0) IMPORTER_TRACE("MainConceptAudioDecoder", 7, "audio packet decode size is zero");
    return room.byteCount;
}

int32_t MainConceptAudioDecoder::Tell(AuxiliaryID id, void* data, uint32_t size)
{
    return mDecoder->auxiliaryInfo(mDecoder.get(), 0, id, data, size);
}

size_t MainConceptAudioDecoder::Push(std::span<const uint8_t> bytes)
{
    const auto size = static_cast<uint32_t>(bytes.size());
    return std::min(size, mDecoder->copyBytes(mDecoder.get(), const_cast<uint8_t*>(bytes.data()), size));
}

void MainConceptAudioDecoder::Abort::operator()(bufstream* decoder) const
{
    BufstreamClose(decoder, true);
}

} // namespace tovrin
