// The codec SDK's file importer, which decodes the sound of QuickTime and MP4 files. A record is for one
// thread at a time.
#pragma once

#include <CodecSDK/Callbacks.h>
#include <CodecSDK/ImporterInfo.h>

#include <span>

namespace CodecSDK::FileImporter {

enum class Result : int32_t {
    Ok = 0,
    Failed = -1,
    IndexMissing = -2,
    IndexRefused = -3, // damaged, or made from another file
    FileRefused = 43,
};

// The record starts as a copy of the snapshot, the leading bytes of an earlier record, if there is one.
// Null when there is no memory.
mpegInInfo* NewInfo(const Callbacks& callbacks, std::span<const uint8_t> snapshot);
void FreeInfo(mpegInInfo* info);

// The audio streams are the sound tracks that can be decoded, and a choice past the last one opens the last.
// Answers IndexMissing at once while the record asks for the use of an index.
Result Open(mpegInInfo& info, const char16_t* path);
// Either index may be null; what it would have said is then read from the movie.
Result OpenWithIndex(mpegInInfo& info, const char16_t* audioIndexPath, const char16_t* videoIndexPath);
// Fills files that exist and are empty. Either may be null. The audio index serves every stream.
Result WriteIndexFiles(mpegInInfo& info, const char16_t* audioIndexPath, const char16_t* videoIndexPath);
void Close(mpegInInfo& info);

// Lets go of the file until Wake or the next read.
void Sleep(mpegInInfo& info);
Result Wake(mpegInInfo& info);

Result SeekAudio(mpegInInfo& info, int64_t sampleFrame);
// Delivers interleaved little-endian samples, unsigned if they have 8 bits, and answers the number of frames:
// fewer than asked only at the end, and negative when the file can't be read. Damaged sound is silence.
int32_t ReadAudio(mpegInInfo& info, uint8_t* destination, uint32_t frameCount);

} // namespace CodecSDK::FileImporter
