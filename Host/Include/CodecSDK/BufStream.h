// The codec SDK's stream interface. Its decoders are such streams, and its demultiplexer writes into them.
#pragma once

#include <HostSDK/Packed.h>

#include <cstdint>

namespace CodecSDK {

// What a call of auxiliaryInfo is about, and what its data is.
enum class AuxiliaryID : uint32_t {
    Reset = 0x10000,
    Output = 0x10001,       // an OutputRegistration, which the decoder keeps a reference to
    State = 0x10003,        // answers kFrameDecoded or 0 for the latest copy
    OutputFormat = 0x10006, // room for a pointer to an AudioOutputFormat, null until a header was seen
    Configure = 0x10202,    // an AACSetup, or nothing for MPEG audio
    ReadHeader = 0x10fff,   // the next copy brings a header and no sound
    Sample = 0xd1000,       // a SampleInfo, from the demultiplexer
};

} // namespace CodecSDK

// A stream's writing side; its reading side has the same form. An operation that a stream lacks is null.
struct bufstream {
    uint32_t (*usableBytes)(bufstream*) = nullptr;
    uint8_t* (*request)(bufstream*, uint32_t count) = nullptr;
    uint32_t (*confirm)(bufstream*, uint32_t count) = nullptr;
    // Answers how many bytes it took. Only a reading side writes to them.
    uint32_t (*copyBytes)(bufstream*, uint8_t* bytes, uint32_t count) = nullptr;
    uint32_t (*lookAhead)(bufstream*) = nullptr;
    // Answers a status: above 0 for a failure, 0 or below for success.
    int32_t (*auxiliaryInfo)(bufstream*, uint32_t offset, CodecSDK::AuxiliaryID id, void* data,
                             uint32_t size) = nullptr;
    Reserved<8> reserved0{};
    void (*finish)(bufstream*, bool abort) = nullptr;
    void (*free)(bufstream*) = nullptr;
    Reserved<8> reserved1{};
    void* state = nullptr; // of whoever implements the stream
    Reserved<8> reserved2{};
    uint32_t isWritingSide = 0;
    Reserved<12> reserved3{};
    void* owner = nullptr; // of whoever uses it
};
ASSERT_OFFSET(bufstream, auxiliaryInfo, 40);
ASSERT_OFFSET(bufstream, finish, 56);
ASSERT_OFFSET(bufstream, state, 80);
ASSERT_OFFSET(bufstream, isWritingSide, 96);
ASSERT_OFFSET(bufstream, owner, 112);
