// Testing for, making, copying and removing files and folders. GetLastErrorText tells why a call failed.
#pragma once

#include "CQelString.h"

// With `searchToo`, a file that is there but can't be opened counts as well.
bool FileExists(const CQelString& path, bool searchToo = false);
bool FolderExists(const CQelString& folder);

// True when the folder exists afterwards.
bool CreateFolderTree(CQelString folder);
// Stops at the first failure. Links are removed, never followed; an empty path and a root are refused.
bool RemoveFolderTree(CQelString folder, bool recursive);
// Keeps trying for about a second, as long as the file is there.
bool DeleteFileRetrying(const CQelString& path);

bool CopyFilePlain(const CQelString& source, const CQelString& destination, bool failIfExists);
// With `verify`, every chunk is read a second time and both readings must agree. A copy that fails part of
// the way leaves what it had written.
bool CopyFileVerified(const CQelString& source, const CQelString& destination, bool failIfExists,
                      uint64_t chunkSize, bool verify);

// Creates the file when it is missing.
bool IsFileAppendable(const CQelString& path);
bool IsFolderWritable(const CQelString& folder);
