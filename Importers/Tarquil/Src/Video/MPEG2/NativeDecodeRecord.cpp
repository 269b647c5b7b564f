/*
 * Keeps the verdict of a decode test as a small text file in the host's media cache, found again
 * by the identity of the media's content. The constructor identifies the media, Load asks the host
 * for the file and checks it, and Store writes, moves and registers a new one. A null mSuite is
 * the shared sign that there is no identity to work with, and it makes both do nothing.
 */
#include "NativeDecodeRecord.h"

#include "SuiteCache.h"

#include <Quorn/File.h>
#include <Quorn/PathUtils.h>
#include <zebcore/FileUtils.h>

#include <algorithm>
#include <bit>

namespace Tarquil {

namespace {

namespace FileUtils = zebcore::utility::FileUtils;
using Quorn::PathUtils::ToNormalizedPath;

constexpr char16_t kRecordType[] = u"qtmpegvideotype";
constexpr std::u16string_view kRecordExtension = u".vidType";
// These 23 characters and the verdict make a record of 24, or 48 bytes, with no terminator.
constexpr std::u16string_view kRecordStart = u"Version:1;NativeDecode:";
// Index 8, just after "Version:".
constexpr size_t kVersionDigit = kRecordStart.find(u'1');
constexpr char16_t kPassed = u'1';
constexpr char16_t kFailed = u'0';

using RecordText = std::array<char16_t, kRecordStart.size() + 1>;
using RecordBytes = std::array<uint8_t, sizeof(RecordText)>;

// Buffers have one element more than the host is told of. They start zeroed, so a path that fills
// the whole capacity still ends in a null.
constexpr uint32_t kPathCapacity = 2048;
using PathBuffer = std::array<char16_t, kPathCapacity + 1>;

std::optional<RecordText> ReadRecord(std::u16string_view path)
{
    Quorn::File file;
    RecordBytes bytes{};
    // A file shorter than a record counts as no record.
    if (file.Create(ToNormalizedPath(path), Quorn::Access::Read, Quorn::Sharing::Read,
                    Quorn::Disposition::OpenExisting, Quorn::Buffering::Buffered, false) != Status::Ok ||
        !file.Read(bytes).IsWhole(bytes.size()))
        return std::nullopt;
    return std::bit_cast<RecordText>(bytes);
}

bool WriteRecord(std::u16string_view path, bool passed)
{
    RecordText text{};
    std::ranges::copy(kRecordStart, text.begin());
    text.back() = passed ? kPassed : kFailed;

    Quorn::File file;
    // CreateNew refuses a file that already exists. Closing is part of the test, so an error that
    // shows up only then also counts as a failed write.
    return file.Create(ToNormalizedPath(path), Quorn::Access::Write, Quorn::Sharing::None,
                       Quorn::Disposition::CreateNew, Quorn::Buffering::Buffered, false) == Status::Ok &&
           file.Write(std::bit_cast<RecordBytes>(text)).IsWhole(sizeof text) && file.Close() == Status::Ok;
}

} // namespace

NativeDecodeRecord::NativeDecodeRecord(const MediaAcceleratorSuite* suite, std::u16string mediaPath)
    : mSuite(suite), mMediaPath(std::move(mediaPath))
{
    if (mSuite &&
        Failed(mSuite->identifyContent(mMediaPath.c_str(), Importer::kNoIdentifyFlags, &mContent, &mKey)))
        mSuite = nullptr;
}

std::optional<bool> NativeDecodeRecord::Load() const
{
    PathBuffer path{};
    if (!mSuite || Failed(mSuite->findFile(kPathCapacity, path.data(), &mContent, &mKey, kRecordType)))
        return std::nullopt;
    const std::optional<RecordText> text = ReadRecord(path.data());
    // Only the version digit and the final character are checked. Any other value in either place
    // means no record, so the caller tests again.
    if (!text || (*text)[kVersionDigit] != kRecordStart[kVersionDigit]) return std::nullopt;
    if (text->back() != kPassed && text->back() != kFailed) return std::nullopt;
    return text->back() == kPassed;
}

std::optional<std::u16string> NativeDecodeRecord::PathInCache() const
{
    PathBuffer folder{};
    const auto name = zebcore::utility::Guid::Parse(mKey.data());
    if (!mSuite || !name || Failed(mSuite->getCacheFolder(mMediaPath.c_str(), kPathCapacity, folder.data())))
        return std::nullopt;
    return FileUtils::AddTrailingSlash(folder.data()).append(name->AsString()).append(kRecordExtension);
}

// Written under another name first, so that no other process reads half a record.
void NativeDecodeRecord::Store(bool passed) const
{
    const std::optional<std::u16string> target = PathInCache();
    if (!target) return;
    const std::u16string temporary = FileUtils::UniqueFileName(*target, true);

    FileUtils::RemoveFile(*target); // an invalid record would be in the way for ever
    // The file is registered only once it is whole and has its final name. If registering fails,
    // the file is removed.
    if (!WriteRecord(temporary, passed) || Failed(Quorn::File::Move(temporary, *target)))
        FileUtils::RemoveFile(temporary);
    else if (Failed(mSuite->registerFile(&mContent, &mKey, target->c_str(), kRecordType, mMediaPath.c_str())))
        FileUtils::RemoveFile(*target);
}

} // namespace Tarquil
