// Tells a movie that the importer leaves to the host from one that is broken. The selectors only say what the
// importer takes, so the host looks at the rest with its own parser, and only when something is missing.
#pragma once

#include "Clip.h"

namespace Driver {

// Each throws Client::LeftToHost or a plain Client::ImportError.

std::unique_ptr<Client::Clip> OpenMovie(const Client::Module& module, const std::filesystem::path& file);
// The importer has described the movie, with its video if there is any.
void RequireWholeDescription(const Client::Clip& clip);
void RequireVideo(const Client::Clip& clip);
void RequireAudio(const Client::Clip& clip);

} // namespace Driver
