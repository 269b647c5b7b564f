#include <Pondrel/IPondrel.h>

#include "ParsedMovie.h"

#include <ctime>
#include <mutex>

namespace QT {
namespace {

// Each stream of a clip opens the movie for itself, one after another. They share the one parse, and its
// memory, for as long as any of them holds it.
class LatestMovie {
public:
    MovieRef Find(const FileVersion& version)
    {
        const std::lock_guard lock(mMutex);
        return version == mVersion ? mMovie.lock() : nullptr;
    }

    void Remember(const FileVersion& version, const MovieRef& movie)
    {
        const std::lock_guard lock(mMutex);
        mVersion = version;
        mMovie = movie;
    }

private:
    std::mutex mMutex;
    FileVersion mVersion;
    std::weak_ptr<const IQTMovie> mMovie;
};

// A file that was written a moment ago can be written again without its times showing it.
bool HasSettled(const FileVersion& version)
{
    constexpr int64_t kCoarsestSeconds = 2;
    return version.modified.first < std::time(nullptr) - kCoarsestSeconds;
}

MovieRef ParseMovie(const MovieFile& file)
{
    static LatestMovie latest;
    if (MovieRef known = latest.Find(file.Version())) return known;
    const bool hasSettled = HasSettled(file.Version());
    MovieRef movie = std::make_shared<ParsedMovie>(file.ReadMovieBox(), file);
    if (hasSettled) latest.Remember(file.Version(), movie);
    return movie;
}

class Pondrel final : public IPondrel {
public:
    Result<MovieRef> OpenMovie(const std::u16string& path) const override
    {
        return Attempt([&path] { return ParseMovie(MovieFile(path)); });
    }
};

} // namespace

std::shared_ptr<const IPondrel> MakeParser()
{
    return std::make_shared<Pondrel>();
}

} // namespace QT
