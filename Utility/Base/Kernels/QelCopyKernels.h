// Copying, doubling and filling memory with vector moves. Any alignment will do; areas must not overlap.
// The caller chooses a form that the processor has.
#pragma once

#include <array>
#include <cstdint>

void CopyMemorySSE(uint8_t* destination, const uint8_t* source, uint64_t byteCount);
void CopyMemoryAVX(uint8_t* destination, const uint8_t* source, uint64_t byteCount);

// Writes every element twice in a row, so twice `sourceBytes` in all.
using QelDuplicateKernel = void(uint32_t* destination, const uint32_t* source, uint64_t sourceBytes);
QelDuplicateKernel Duplicate32Scalar, Duplicate32SSE2, Duplicate32AVX, Duplicate32AVX2;

using QelPattern48 = std::array<uint8_t, 48>;
// Each repeat writes the pattern twice.
void FillPattern48(uint8_t* destination, const QelPattern48& pattern, uint64_t repeats);
