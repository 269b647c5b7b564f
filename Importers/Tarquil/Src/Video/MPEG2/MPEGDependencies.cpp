/*
 * Works out which pictures a frame needs by following records that hold offsets relative to the
 * frame itself. Adding mStorageOffset to a frame gives its table index, so the table covers frames
 * from -mStorageOffset on. Walks along a chain stop after QT::kMaxDependencySteps, so records that
 * form a loop can't hang a caller.
 */
#include "MPEGDependencies.h"

namespace Tarquil {

bool MPEGDependencies::IsInTable(int64_t frame) const
{
    return frame + mStorageOffset >= 0 && frame + mStorageOffset < std::ssize(mRecords);
}

QT::FrameDependencyRecord MPEGDependencies::GetFrameDependencyRecord(int64_t frame) const
{
    return IsInTable(frame) ? mRecords[frame + mStorageOffset] : QT::FrameDependencyRecord{};
}

bool MPEGDependencies::IsDecodable(int64_t frame) const
{
    const QT::FrameDependencyRecord record = GetFrameDependencyRecord(frame);
    return record.chainDelta == 0 && record.secondReferenceDelta == 0;
}

int64_t MPEGDependencies::StorageFrameOf(int64_t frame) const
{
    // With an offset of 2 and a storageDelta of 1, frame 5 is storage frame 8.
    return frame + mStorageOffset + GetFrameDependencyRecord(frame).storageDelta;
}

int64_t MPEGDependencies::EndOfChain(int64_t frame) const
{
    for (int step = 0; step < QT::kMaxDependencySteps; ++step)
        frame += GetFrameDependencyRecord(frame).chainDelta;
    return frame;
}

GOPPlan MPEGDependencies::PlanGOPRead(int64_t frame) const
{
    GOPPlan plan;
    // The map is keyed by storage frame, so it drops repeated pictures and iterates in coded
    // order.
    const auto add = [&](int64_t needed) { plan.emplace(StorageFrameOf(needed), needed); };
    for (int step = 0; step < QT::kMaxDependencySteps && !IsDecodable(frame); ++step) {
        const QT::FrameDependencyRecord record = GetFrameDependencyRecord(frame);
        add(frame);
        add(frame + record.secondReferenceDelta);
        frame += record.chainDelta;
    }
    add(frame);
    return plan;
}

std::optional<int64_t> MPEGDependencies::FindDecodableFrame(int64_t frame, bool scan) const
{
    constexpr int64_t kFurthestScan = 60;
    int64_t found = scan ? frame : EndOfChain(frame);
    while (scan && !IsDecodable(found) && found < frame + kFurthestScan)
        ++found;
    // The zero record outside the table counts as decodable, so the table has to be tested as
    // well.
    if (!IsInTable(found) || !IsDecodable(found)) return std::nullopt;
    return found;
}

std::vector<StorageSpan> MPEGDependencies::StorageSpans() const
{
    std::vector<StorageSpan> spans;
    spans.reserve(mRecords.size());
    for (int64_t frame = -mStorageOffset; IsInTable(frame); ++frame) {
        const int64_t first = StorageFrameOf(frame);
        spans.push_back({first, StorageFrameOf(EndOfChain(frame)) - first});
    }
    return spans;
}

} // namespace Tarquil
