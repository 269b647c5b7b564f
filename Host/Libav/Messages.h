// What FFmpeg's libraries say as they work. Nothing of it is shown; a decoder that tells only there how much
// of a picture a packet held can be heard by the thread that it decodes on.
#pragma once

#include <cstdarg>

namespace Libav {

// Hears every message that the libraries give on the calling thread while it lives.
class MessageListener {
public:
    using Hear = void (*)(void* context, const char* format, va_list arguments);

    MessageListener(Hear hear, void* context);
    ~MessageListener();
    MessageListener(const MessageListener&) = delete;
    MessageListener& operator=(const MessageListener&) = delete;

private:
    friend void PassOnMessage(void*, int, const char*, va_list);

    Hear mHear;
    void* mContext;
    const MessageListener* mOuter;
};

// Where the libraries send their messages.
void PassOnMessage(void* object, int level, const char* format, va_list arguments);

} // namespace Libav
