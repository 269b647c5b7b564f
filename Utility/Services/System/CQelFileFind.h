// Steps through the entries of one folder that match a list of patterns. Callers descend by themselves.
//
// It also browses the network. The folder "\\" is the neighbourhood, and the path of each container in it is
// a pseudo-path that a further search accepts as its folder.
#pragma once

#include "CQelString.h"
#include "CQelTime.h"

#include <Windows/FileSystem.h>
#include <Windows/Network.h>

#include <variant>

class CQelFileFind {
public:
    // The last part of the path holds the patterns, divided by ';' or ','. Nothing is read yet.
    explicit CQelFileFind(const CQelString& path, bool includeEverything = false);

    // False at the end, and for a folder that can't be read. "." and ".." are found too.
    bool FindNext();

    // Of the entry found last.
    CQelString GetName() const;
    CQelString GetPath() const;
    bool IsFolder() const;
    bool IsDots() const;
    bool IsNetworkEntry() const { return AsResource() != nullptr; }
    bool IsPrinter() const;
    // Hidden, of the system, or named with a leading dot: found only when everything is included.
    bool IsSkipped() const;

    uint64_t GetSize() { return GetStatus().size; }
    CQelTime GetCreationTime() { return CQelTime(GetStatus().creationTime); }
    CQelTime GetModificationTime() { return CQelTime(GetStatus().modificationTime); }

private:
    using Entry = std::variant<Windows::FolderEntry, Windows::NetworkResource>;

    std::vector<Entry> ListEntries() const;
    bool IsWanted() const;
    const Windows::FolderEntry* AsFile() const { return std::get_if<Windows::FolderEntry>(&mCurrent); }
    const Windows::NetworkResource* AsResource() const
    {
        return std::get_if<Windows::NetworkResource>(&mCurrent);
    }
    const Windows::FileStatus& GetStatus();

    CQelString mFolder;
    CQelString mPatterns;
    CQelString mServer; // the containers that lead to a pseudo-path
    bool mIncludeEverything;

    std::optional<std::vector<Entry>> mEntries;
    size_t mNextEntry = 0;
    Entry mCurrent;
    std::optional<Windows::FileStatus> mStatus;
};
