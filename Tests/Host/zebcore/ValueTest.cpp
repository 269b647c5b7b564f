#include <zebcore/Guid.h>
#include <zebcore/RecycledMemory.h>
#include <zebcore/Strings.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace zebcore;

TEST(Strings, AnyFileNameSurvivesTheRoundTrip)
{
    EXPECT_EQ(string::UTF8to16("été 東京 🎬"), u"été 東京 🎬");
    for (const std::string name :
         {"été 東京 🎬", "latin \xe9t\xe9", "cut \xe6\x9d", "\xc0\x80", "\xed\xb2\x80"})
        EXPECT_EQ(string::UTF16to8(string::UTF8to16(name)), name);
    EXPECT_EQ(string::UTF16to8(std::u16string{0xd83c, u'a'}), "\uFFFDa");
}

TEST(Guid, ParsesOnlyWellFormedText)
{
    const auto guid = utility::Guid::Parse("1E2AB699-96c2-4D8B-B6D9-A1478CF30598");
    ASSERT_TRUE(guid);
    EXPECT_EQ(guid->GuidToBytes().front(), 0x1e);
    EXPECT_EQ(guid->AsUTF8String(), "1e2ab699-96c2-4d8b-b6d9-a1478cf30598");

    for (const char* text :
         {"", "1E2AB699x96c2-4D8B-B6D9-A1478CF30598", "1E2AB699-96c2-4D8B-B6D9-A1478CF3059g"})
        EXPECT_FALSE(utility::Guid::Parse(text)) << text;
}

TEST(RecycledMemory, KeepsItsContentsAndAZeroSlackAsItIsResized)
{
    using allocator::RecycledMemory;
    const std::vector<uint8_t> contents(5000, 0xab);
    const auto block = RecycledMemory::Create(contents);

    for (const size_t size : {size_t{3'000'000}, size_t{100}}) {
        block->Resize(size);
        const size_t kept = std::min(size, contents.size());
        EXPECT_EQ(std::count(block->Data(), block->Data() + kept, 0xab), kept);
        EXPECT_EQ(std::count(block->Data() + size, block->Data() + size + RecycledMemory::kSlack, 0),
                  RecycledMemory::kSlack);
    }
    EXPECT_THROW(block->Resize(SIZE_MAX), std::bad_alloc);
}
