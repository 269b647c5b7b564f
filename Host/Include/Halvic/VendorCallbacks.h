// The host's callbacks for the objects of the codec SDK.
#pragma once

#include <CodecSDK/Callbacks.h>

namespace Halvic {

enum class CallbackKind { General = 0 };

// Problems become traces of the category "CodecSDK".
const CodecSDK::Callbacks& GetMCCallbacks(CallbackKind kind);

} // namespace Halvic
