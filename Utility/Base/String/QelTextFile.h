// A whole file as one string. Paths are used as they are given.
#pragma once

#include "CQelString.h"

#include <optional>

// The file's bytes up to the first NUL. Nothing when they can't all be read.
std::optional<CQelString> QelReadTextFile(const CQelString& path);

// Without `rawBytes`, line feeds are written as the system's line ends.
bool QelWriteTextFile(const CQelString& path, const CQelString& text, bool rawBytes = false);

// Writes beside the file, or beside the one that a link leads to, and then takes its place: a failure
// leaves the old file whole, and success is on the disk. The file keeps its access rights.
bool QelReplaceTextFile(const CQelString& path, const CQelString& text);
