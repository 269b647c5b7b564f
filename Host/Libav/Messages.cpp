#include "Messages.h"

namespace Libav {
namespace {

thread_local const MessageListener* tListener = nullptr;

} // namespace

MessageListener::MessageListener(Hear hear, void* context) : mHear(hear), mContext(context), mOuter(tListener)
{
    tListener = this;
}

MessageListener::~MessageListener()
{
    tListener = mOuter;
}

// The demultiplexers log table entries at the trace level, so a message that nobody listens to costs no more
// than the look at the thread's listener.
void PassOnMessage(void* /*object*/, int /*level*/, const char* format, va_list arguments)
{
    for (const MessageListener* listener = tListener; listener; listener = listener->mOuter) {
        // Each listener reads the arguments from their start.
        va_list copy;
        va_copy(copy, arguments);
        listener->mHear(listener->mContext, format, copy);
        va_end(copy);
    }
}

} // namespace Libav
