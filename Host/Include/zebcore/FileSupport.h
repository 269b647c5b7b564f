// Files and folders as values. They only name things: making one touches nothing on disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zebcore::filesupport {

class File;

class Dir {
public:
    explicit Dir(std::u16string_view path);
    Dir(const Dir& parent, std::u16string_view name);

    // Where the applications of all users keep what they share.
    static Dir GlobalCommonFilesDir();

    // Spelled as it was given, with no separator at the end unless it is the root.
    const std::u16string& FullPath() const { return mPath; }
    // The root is its own parent.
    Dir Parent() const;
    bool Exists() const;
    // The files directly in the folder, by name.
    std::vector<File> Files() const;

private:
    std::u16string mPath;
};

class File {
public:
    explicit File(std::u16string_view path) : mPath(path) {}
    File(const Dir& folder, std::u16string_view name);

    const std::u16string& FullPath() const { return mPath; }
    // With its extension.
    std::u16string Name() const;
    // 0 when there is no such file.
    uint64_t Size() const;

private:
    std::u16string mPath;
};

namespace commondirs {

Dir UserDocumentsDir();

} // namespace commondirs
} // namespace zebcore::filesupport
