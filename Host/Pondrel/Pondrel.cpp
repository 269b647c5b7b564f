#include <Pondrel/IPondrel.h>

#include "ParsedMovie.h"

namespace QT {
namespace {

class Pondrel final : public IPondrel {
public:
    Result<MovieRef> OpenMovie(const std::u16string& path) const override
    {
        return Attempt(
            [&path]() -> MovieRef { return std::make_shared<ParsedMovie>(MovieFile(path).ReadMovieBox()); });
    }
};

} // namespace

std::shared_ptr<const IPondrel> MakeParser()
{
    return std::make_shared<Pondrel>();
}

} // namespace QT
