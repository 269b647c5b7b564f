// All MPEG instances that have one file open read it through one record, which they check out of a
// process-wide map. The record is the context of the codec SDK's file callbacks.
#pragma once

#include "HostIOSuiteFile.h"
#include "SpannedFile.h"

#include <CodecSDK/ImporterInfo.h>

#include <memory>

namespace Importer {

struct AppDataPerFile {
    std::unique_ptr<SpannedFile> spannedFile;
    std::unique_ptr<HostIOSuiteFile> hostIOFile;
    int32_t useCount = 0;
};

struct CheckInAppDataPerFile {
    std::u16string key;

    void operator()(AppDataPerFile* record) const;
};

// Letting go of it checks the record in again.
using CheckedOutFile = std::unique_ptr<AppDataPerFile, CheckInAppDataPerFile>;

// With a spanned file of the paths, found by the first. Null when there is no first path.
CheckedOutFile CheckOutAppDataPerFile(std::span<const std::u16string> paths);
// With the host's current file. Null when it has none.
CheckedOutFile CheckOutAppDataPerFile(const HostFileIO& host);

// The files that have entries in the map, held or dormant.
size_t CountKnownFiles();

// The five file callbacks, pointed at the record, which may be null.
CodecSDK::FileAccess FileAccessThrough(AppDataPerFile* record);
void SetFileCallbacks(mpegInInfo& info, AppDataPerFile* record);

} // namespace Importer
