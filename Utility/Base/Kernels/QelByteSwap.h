// Reversing the bytes of 16-bit and 32-bit units, 64 bytes at a step.
#pragma once

#include <array>
#include <cstdint>

// Byte i of every 16 bytes written is byte mask[i] of the 16 bytes read.
using QelShuffleMask = std::array<uint8_t, 16>;

inline constexpr QelShuffleMask kQelByteSwap16Mask{1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14};
inline constexpr QelShuffleMask kQelByteSwap32Mask{3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12};

// `wordCount` counts 32-bit words and is a multiple of 16. The destination may be the source. Only the
// shuffle kernels look at the mask.
using QelByteSwapKernel = void(uint8_t* destination, const uint8_t* source, uint32_t wordCount,
                               const QelShuffleMask& mask);

// The aligned kernels need both addresses to be multiples of their vector size: 32 for AVX2, else 16.
QelByteSwapKernel ByteSwapShuffleAVX2Aligned, ByteSwapShuffleAVX2Unaligned;
QelByteSwapKernel ByteSwapShuffleSSSE3Aligned, ByteSwapShuffleSSSE3Unaligned;
QelByteSwapKernel ByteSwap16SSE2Aligned, ByteSwap16SSE2Unaligned;
QelByteSwapKernel ByteSwap32SSE2; // aligned
// For these two, any number of words will do.
QelByteSwapKernel ByteSwap16Scalar, ByteSwap32Scalar;

// Each settles on the best kernel for the processor at its first call.
QelByteSwapKernel CpuDispatchByteSwap16Aligned, CpuDispatchByteSwap16Unaligned;
QelByteSwapKernel CpuDispatchByteSwap32Aligned, CpuDispatchByteSwap32Unaligned;

// For any address and any number of units.
void ByteSwap16InPlace(uint8_t* data, uint32_t unitCount);
void ByteSwap32InPlace(uint8_t* data, uint32_t unitCount);
