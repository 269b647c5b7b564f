// The platform's audio decoder, for the sound that no other reader takes.
#pragma once

#include <HostSDK/Records.h>
#include <HostSDK/Suites.h>
#include <zebmediatypes/AudioFormat.h>

#include <memory>
#include <string_view>

namespace Sonnel {

// Calls pair up. No file opens unless the library is initialised.
void Initialize();
void Terminate();

// What the clip holds, which decides how the user is told that its sound can't be decoded.
enum class DolbyWarning { Dolby = 1, OtherAudio = 2, DolbyWithVideo = 5, OtherAudioWithVideo = 6 };

// For one thread at a time.
class Decoder {
public:
    Decoder();
    ~Decoder();

    void EnableDolbyWarning(const ErrorSuite* errors, DolbyWarning warning);

    // Opens the stream that the record's clip ID names and fills the record's audio fields. Answers Ok,
    // MoreStreams, NoSuchStream or OpenFailed.
    HostResult Open(std::u16string_view path, imFileInfoRec8& info);

    // Frames outside the stream are silence.
    HostResult ReadAudio(const imImportAudioRec7& request);
    // Lets go of the file until the next read.
    void Quiet();

    // Both are empty until a stream is open.
    zebmediatypes::AudioFormat GetAudioFormat() const;
    FourCC GetCodecID() const;

private:
    struct Stream;

    void Warn(std::u16string_view path) const;

    std::unique_ptr<Stream> mStream;
    const ErrorSuite* mErrors = nullptr;
    DolbyWarning mWarning{};
};

} // namespace Sonnel
