// What every fuzz target has: libFuzzer's entry, and a way to state what must hold for any input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace Fuzz {

using Input = std::span<const uint8_t>;

// Each target defines this.
void TestOneInput(Input input);

inline std::string_view AsText(Input input)
{
    return {reinterpret_cast<const char*>(input.data()), input.size()};
}

inline void Require(bool holds, const char* promise)
{
    if (holds) return;
    std::fprintf(stderr, "Broken promise: %s\n", promise);
    std::abort();
}

} // namespace Fuzz

// A target is one source file, so this is defined once in each program.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::TestOneInput({data, size});
    return 0;
}
