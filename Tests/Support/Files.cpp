/*
 * Makes and removes scratch folders and moves whole files between disk and memory. The byte
 * functions go through the text ones, so both share binary mode and the same error checks.
 */
#include "Files.h"

#include <cstdlib>
#include <fstream>

namespace Testing {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder()
{
    // mkdtemp writes the real name over the six X's, so it needs a string that it can change.
    std::string name = fs::temp_directory_path() / "tarquil-XXXXXX";
    if (!mkdtemp(name.data())) throw std::system_error(errno, std::generic_category(), name);
    mPath = name;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // The overload with an error code, because a destructor must not throw.
    fs::remove_all(mPath, ignored);
}

std::string ReadText(const fs::path& path)
{
    std::string text(fs::file_size(path), '\0');
    std::ifstream file(path, std::ios::binary);
    if (!file.read(text.data(), std::ssize(text))) throw std::runtime_error("can't read " + path.string());
    return text;
}

Bytes ReadBytes(const fs::path& path)
{
    const std::string text = ReadText(path);
    return {text.begin(), text.end()};
}

void WriteText(const fs::path& path, std::string_view text)
{
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(text.data(), std::ssize(text));
    // Flushing forces buffered bytes out now, while a failure such as a full disk can still be
    // reported.
    if (!file.flush()) throw std::runtime_error("can't write " + path.string());
}

void WriteBytes(const fs::path& path, std::span<const uint8_t> bytes)
{
    WriteText(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

} // namespace Testing
