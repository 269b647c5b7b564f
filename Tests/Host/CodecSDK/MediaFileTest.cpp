// A file read through the application's callbacks: which of its two opens is asked, and when.
#include "MediaFile.h"

#include <gtest/gtest.h>

namespace {

struct Calls {
    bool refuses = false;
    int opens = 0;
    int reopens = 0;
    int closes = 0;
};

constexpr int32_t kHandle = 7;
constexpr int32_t kRefused = -1;

// The counter is a template argument because the callbacks carry no state of their own but the
// context, so open and reopen can share this body.
template <int Calls::* count>
int32_t Opening(void* context)
{
    Calls& calls = *static_cast<Calls*>(context);
    // Counted before the answer is chosen, so a refused open counts too.
    ++(calls.*count);
    return calls.refuses ? kRefused : kHandle;
}

// The result keeps the address of calls, which must outlive any file that uses it.
CodecSDK::FileAccess AccessTo(Calls& calls)
{
    return {.open = Opening<&Calls::opens>,
            .reopen = Opening<&Calls::reopens>,
            .seek = [](void*, int32_t, uint64_t) { return 0; },
            .read = [](void*, int32_t, uint8_t*, int32_t size) { return size; },
            .close = [](void* context, int32_t) { ++static_cast<Calls*>(context)->closes; },
            .fileSize = 100,
            .context = &calls};
}

TEST(ExternalFile, ReopensOnlyWhatWasOpenBefore)
{
    Calls calls{.refuses = true};
    CodecSDK::ExternalFile file(AccessTo(calls));
    EXPECT_FALSE(file.Open());
    calls.refuses = false;
    EXPECT_TRUE(file.Open());
    EXPECT_TRUE(file.Open());
    // The refused open and the one that succeeded; the third Open found the file open and asked
    // nothing.
    EXPECT_EQ(calls.opens, 2);
    EXPECT_EQ(calls.reopens, 0);

    file.Release();
    EXPECT_EQ(calls.closes, 1);
    EXPECT_TRUE(file.Open());
    // Release closed the handle, but the earlier success still counts, so this Open went to
    // reopen.
    EXPECT_EQ(calls.opens, 2);
    EXPECT_EQ(calls.reopens, 1);
}

} // namespace
