// Taking paths apart and putting them together. Results use backslashes, and folders end with one.
#pragma once

#include "CQelString.h"

struct QelPathParts {
    CQelString drive;     // "C:"
    CQelString folder;    // "\clips\"
    CQelString name;      // "take"
    CQelString extension; // ".mov"
};

// Normalises the path first, and drops the double quotes around it.
QelPathParts SplitPath(CQelString path);
// Adds the separators and the dot that are missing, and normalises the result.
CQelString MakePath(const CQelString& drive, CQelString folder, CQelString name, CQelString extension);
CQelString JoinPath(const CQelString& folder, const CQelString& name);

CQelString GetFolderOfPath(const CQelString& path);
CQelString GetFileNameOfPath(const CQelString& path); // with its extension
CQelString GetExtensionOfPath(const CQelString& path);
CQelString GetParentFolder(CQelString path);
CQelString GetLastFolderName(const CQelString& folder);

CQelString WithTrailingBackslash(CQelString folder);
CQelString WithoutTrailingBackslash(CQelString folder);

// A path that holds ".." or "\.\" anywhere never counts as absolute.
bool IsAbsolutePath(const CQelString& path);
// A leading "~" stands for the documents folder.
CQelString ResolvePath(const CQelString& path, const CQelString& baseFolder);
// Whether the path is `head` itself or goes on from it with a separator, in any letter case.
bool PathBeginsWith(const CQelString& path, const CQelString& head);

// "\\\D:\dir\file" becomes "\dir\file".
void StripTripleBackslashPrefix(CQelString& path);
