// Changes a movie box by box. A byte added at random breaks the size of every box around it, and the parser
// then looks no further; this keeps those sizes right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Fuzz {

// The movie is the first `size` bytes of the buffer. Answers its new size.
size_t MutateMovie(std::span<uint8_t> buffer, size_t size, unsigned seed);

} // namespace Fuzz
