// One small clip for each way in which the importer reads, with every frame and sample known beforehand.
#pragma once

#include "ImporterTest.h"
#include "RawDoubles.h"
#include "ScopedSetting.h"

namespace Testing {

struct KnownClip {
    static constexpr int32_t kFrameCount = 20;

    // These add a failure to the test unless what was delivered is right.
    void CheckFrame(const Client::Clip& clip, int32_t index, const Pln::Plenar& frame) const;
    void CheckSound(int64_t position, const Client::AudioChannels& channels) const;

    // These also check. They answer false when the importer answers with a failure.
    bool ReadFrame(const Client::Clip& clip, int32_t index) const;
    bool ReadSound(const Client::Clip& clip, int64_t position, uint32_t count) const;
    bool RequestFrames(const Client::Clip& clip, const Client::AsyncClip& async,
                       std::span<const int32_t> indices) const;

    bool HasVideo() const { return frameOf != nullptr; }
    bool HasSound() const { return !sound.empty(); }
    // Whether the importer has taken on all that the stream holds.
    bool IsDescribedBy(const Client::Clip& clip) const;

    std::filesystem::path movie; // with its header first, so that it can still be opened when cut short
    uint32_t stream = kVideoStream;
    std::function<Bytes(const Client::Clip&, int32_t index)> frameOf{}; // in the first format offered
    Client::AudioChannels sound{};
};

// Every clip's sound is at least this long.
inline constexpr int64_t kKnownSoundLength = 28'800;

std::vector<std::string> KnownClipNames();

class KnownClipTest : public ImporterTest {
protected:
    KnownClip MakeKnownClip(const std::string& name) const;
    // Null when the open fails.
    std::unique_ptr<Client::Clip> TryToOpen(const KnownClip& known);

private:
    // All Canon clips share so few decompressors that their decodes have to wait in line.
    InstalledCanonRaw mCanonDecoder;
    ScopedSetting mCanonLimit{"Tarquil.CanonRawInstanceCount", 1};
};

} // namespace Testing
