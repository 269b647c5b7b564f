/*
 * Finds 5-byte packs at fixed places in the DIF sequences of a frame and turns them into timecode,
 * recording date and time, display mode and aspect. PackArea computes the places, and PackAt cuts
 * the pack out of the sequence. Subcode packs are collected by header over the whole frame,
 * decoded from binary-coded decimal and cast into a Ballot, whose winner must reach a minimum of
 * votes. The display mode is voted on with a plain array of counters, while the aspect comes from
 * the first pack that fits.
 */
#include "CDVFrame.h"

#include <algorithm>

namespace Tarquil {

namespace {

constexpr size_t kDIFBlockSize = 80;
constexpr size_t kDIFSequenceSize = 150 * kDIFBlockSize;

// Blocks 1 and 2 of a sequence hold the subcode packs, blocks 3 to 5 the video auxiliary packs.
struct PackArea {
    // Counted in bytes from the start of the sequence.
    size_t firstOffset;
    size_t spacing;
    size_t packsInBlock;
    size_t packCount;

    // Whole blocks are skipped first, then packs within the block. Video auxiliary pack 40 lies in
    // the third block of its area, at 243 + 2 * 80 + 10 * 5 = 453.
    constexpr size_t OffsetOf(size_t index) const
    {
        return firstOffset + index / packsInBlock * kDIFBlockSize + index % packsInBlock * spacing;
    }
};
// A subcode pack takes 5 of every 8 bytes; the other 3 are the ID in front of it.
constexpr PackArea kSubcodeArea{kDIFBlockSize + 6, 8, 6, 12};
constexpr PackArea kVideoAuxiliaryArea{3 * kDIFBlockSize + 3, 5, 15, 45};

constexpr uint8_t kTimecodePack = 0x13;
constexpr uint8_t kSourceControlPack = 0x61;
constexpr uint8_t kRecordingDatePack = 0x62;
constexpr uint8_t kRecordingTimePack = 0x63;
constexpr uint8_t kAspectPack = 0x64;

// Decodes binary-coded decimal, masking off flag bits that share the byte with the tens. With two
// tens bits, 0x69 gives 29, because the bit 0x40 is dropped. The digits aren't checked, so a low
// half of 0xf counts as 15.
constexpr uint32_t TwoDigits(uint8_t byte, int tensBits)
{
    return (byte & 0xf) + 10 * (byte >> 4 & ((1 << tensBits) - 1));
}

// Timecode and recording time packs share this layout, with the seconds first and the hours last.
DVRecordingTime TimeOfDay(const CDVFrame::Pack& pack)
{
    return {TwoDigits(pack.pc4, 2), TwoDigits(pack.pc3, 3), TwoDigits(pack.pc2, 3)};
}

// Votes for new values are counted but lost once the list of candidates is full.
template <typename Value>
class Ballot {
public:
    explicit Ballot(size_t maxCandidates) : mMaxCandidates(maxCandidates) {}

    void Cast(const Value& value)
    {
        // Counted even when the value finds no room in the list, so that Share refers to all votes
        // cast.
        ++mVotesCast;
        const auto found = std::ranges::find(mCandidates, value, &Candidate::value);
        if (found != mCandidates.end())
            ++found->votes;
        else if (mCandidates.size() < mMaxCandidates)
            mCandidates.push_back({value, 1});
    }

    // Rounds down: 60 percent of 12 votes is 7.
    size_t Share(size_t percent) const { return mVotesCast * percent / 100; }

    // Of equals, the one that came first.
    std::optional<Value> Winner(size_t votesNeeded) const
    {
        const auto best = std::ranges::max_element(mCandidates, {}, &Candidate::votes);
        if (best == mCandidates.end() || best->votes < votesNeeded) return std::nullopt;
        return best->value;
    }

private:
    struct Candidate {
        Value value;
        size_t votes;
    };

    size_t mMaxCandidates;
    size_t mVotesCast = 0;
    std::vector<Candidate> mCandidates;
};

constexpr size_t kRecordingCandidates = 10;

// Asks for a fifth of the votes but at least two, so a value seen once never wins. Of 120 votes it
// takes 24.
template <typename Value>
std::optional<Value> RecordingWinner(const Ballot<Value>& ballot)
{
    constexpr size_t kMinVotes = 2;
    constexpr size_t kMinPercent = 20;
    return ballot.Winner(std::max(kMinVotes, ballot.Share(kMinPercent)));
}

// Cameras that keep no timecode write zeros.
bool IsPlausible(const DVTimecode& timecode)
{
    const DVRecordingTime& time = timecode.time;
    // The drop-frame flag is left out, so zeros with the flag set are turned down too, as is a
    // real timecode of zero.
    const bool isZero = time == DVRecordingTime{} && timecode.frames == 0;
    return !isZero && time.hours < 24 && time.minutes < 60 && time.seconds < 60 && timecode.frames < 30;
}

std::optional<DVDisplayMode> DisplayModeOf(const CDVFrame::Pack& pack)
{
    using enum DVDisplayMode;
    // Entries not listed are empty optionals, so reserved codes give no mode. The masks below keep
    // both indices inside the table. The same display code 2 means FullWide in the first row and
    // Letterbox14By9 in the second.
    constexpr std::optional<DVDisplayMode> kModes[4][8] = {
        {Normal, Letterbox, FullWide},
        {Normal, Letterbox14By9, Letterbox14By9, Letterbox, Letterbox, Letterbox, Wide14By9, FullWide},
    };
    const int broadcastSystem = pack.pc3 & 0x3;
    const int display = pack.pc2 & 0x7;
    return kModes[broadcastSystem][display];
}

} // namespace

size_t CDVFrame::SequenceCount() const
{
    return mBytes.size() / kDIFSequenceSize;
}

// The sequence must be below SequenceCount, and the offset must leave room for five bytes, since
// subspan doesn't check.
CDVFrame::Pack CDVFrame::PackAt(size_t sequence, size_t offset) const
{
    const auto bytes = mBytes.subspan(sequence * kDIFSequenceSize + offset, sizeof(Pack));
    return {bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]};
}

CDVFrame::Pack CDVFrame::VideoPack(size_t sequence, size_t index) const
{
    return PackAt(sequence, kVideoAuxiliaryArea.OffsetOf(index));
}

std::vector<CDVFrame::Pack> CDVFrame::SubcodePacks(uint8_t header) const
{
    std::vector<Pack> packs;
    for (size_t sequence = 0; sequence < SequenceCount(); ++sequence) {
        for (size_t index = 0; index < kSubcodeArea.packCount; ++index) {
            const Pack pack = PackAt(sequence, kSubcodeArea.OffsetOf(index));
            if (pack.header == header) packs.push_back(pack);
        }
    }
    return packs;
}

// False also when there are fewer than four bytes, so it doesn't prove a 50 Hz frame.
bool CDVFrame::Is60Hz() const
{
    constexpr size_t kSystemByte = 3;
    constexpr uint8_t k50HzFlag = 0x80;
    return mBytes.size() > kSystemByte && !(mBytes[kSystemByte] & k50HzFlag);
}

std::optional<DVTimecode> CDVFrame::GetTimecode() const
{
    constexpr size_t kCandidates = 25;
    constexpr size_t kVotesToBeat = 10;
    constexpr size_t kPercentToBeat = 60;
    constexpr uint8_t kDropFrameFlag = 0x40;

    Ballot<DVTimecode> ballot(kCandidates);
    for (const Pack& pack : SubcodePacks(kTimecodePack))
        ballot.Cast({TimeOfDay(pack), TwoDigits(pack.pc1, 2), (pack.pc1 & kDropFrameFlag) != 0});
    // The added 1 turns the limits into values to exceed. With 120 votes, 60 percent is 72 and 73
    // are needed; with 15 votes the floor of 10 applies and 11 are needed.
    const auto winner = ballot.Winner(std::max(kVotesToBeat, ballot.Share(kPercentToBeat)) + 1);
    return winner && IsPlausible(*winner) ? winner : std::nullopt;
}

std::optional<DVRecordingTime> CDVFrame::GetRecordingTime() const
{
    Ballot<DVRecordingTime> ballot(kRecordingCandidates);
    for (const Pack& pack : SubcodePacks(kRecordingTimePack))
        ballot.Cast(TimeOfDay(pack));
    return RecordingWinner(ballot);
}

std::optional<DVRecordingDate> CDVFrame::GetRecordingDate() const
{
    constexpr uint8_t kNoDay = 0x3f;
    constexpr uint8_t kNoMonth = 0x1f;
    constexpr uint8_t kNoYear = 0xff;
    constexpr uint32_t kCentury = 2000;

    Ballot<DVRecordingDate> ballot(kRecordingCandidates);
    for (const Pack& pack : SubcodePacks(kRecordingDatePack)) {
        // Packs with a part marked as absent cast no vote, so they don't raise the share that a
        // real date needs.
        if (pack.pc2 != kNoDay && pack.pc3 != kNoMonth && pack.pc4 != kNoYear)
            ballot.Cast({TwoDigits(pack.pc2, 2), TwoDigits(pack.pc3, 1), kCentury + TwoDigits(pack.pc4, 3)});
    }
    return RecordingWinner(ballot);
}

std::optional<DVDisplayMode> CDVFrame::GetSourceControl() const
{
    constexpr size_t kPlaceInEvenSequences = 40;
    constexpr size_t kPlaceInOddSequences = 1;

    // One counter per mode, indexed by the enum's value. Wide14By9 has to stay the last
    // enumerator, or the array becomes too small.
    std::array<size_t, static_cast<size_t>(DVDisplayMode::Wide14By9) + 1> votes{};
    for (size_t sequence = 0; sequence < SequenceCount(); ++sequence) {
        // The pack is looked for at one place only, which differs between even and odd sequences.
        const Pack pack =
            VideoPack(sequence, sequence % 2 == 0 ? kPlaceInEvenSequences : kPlaceInOddSequences);
        if (pack.header != kSourceControlPack) continue;
        if (const auto mode = DisplayModeOf(pack)) ++votes[static_cast<size_t>(*mode)];
    }
    // A single vote is enough, and on a tie the mode declared earlier wins.
    const auto best = std::ranges::max_element(votes);
    if (*best == 0) return std::nullopt;
    return static_cast<DVDisplayMode>(best - votes.begin());
}

std::optional<DVAspectPack> CDVFrame::IsWideScreen() const
{
    constexpr uint8_t kSignature = 0x24;
    constexpr int kWideKind = 0xc;
    constexpr int kNormalKind = 0x8;

    for (size_t sequence = 0; sequence < SequenceCount(); ++sequence) {
        for (size_t index = 0; index < kVideoAuxiliaryArea.packCount; ++index) {
            const Pack pack = VideoPack(sequence, index);
            // The upper half of pc1 tells the kind: 0xc8 is wide, 0x80 is normal, and with other
            // kinds the search goes on.
            const int kind = pack.pc1 >> 4;
            if (pack.header == kAspectPack && pack.pc2 == kSignature &&
                (kind == kWideKind || kind == kNormalKind))
                return DVAspectPack{kind == kWideKind, pack.pc3};
        }
    }
    return std::nullopt;
}

} // namespace Tarquil
