// What an application gives each object of the codec SDK when it creates one.
#pragma once

namespace CodecSDK {

struct Callbacks {
    // Why an operation failed, in words.
    void (*reportProblem)(const char* text);
};

} // namespace CodecSDK
