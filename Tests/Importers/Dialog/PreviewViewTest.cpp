/*
 * Checks how the preview view paints a frame and which gamma replaces one that a colour space
 * doesn't offer. The fixture draws over a surface that starts in an unlikely colour, so a test can
 * tell a black band from a pixel that nobody painted. ShowWhite hands the view a frame, and Draw
 * renders onto a fresh surface each time, so nothing from one drawing shows in the next.
 */
#include "CanonGammas.h"
#include "HostFrames.h"
#include "HostSuites.h"
#include "PixelSurface.h"
#include "PreviewSubView.h"
#include "SuiteCache.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Tarquil::Dialog;
using Importer::Frame;

class PreviewView : public testing::Test {
protected:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 390;
    static constexpr Host::RGBPixel kUnpainted{1, 2, 3};
    static constexpr Host::RGBPixel kWhite{255, 255, 255};

    PreviewView() { Importer::SetBasicSuite(Host::GetHostParams()->GetBasicSuite()); }

    void ShowWhite(const FrameFormat& format, Frame::Aspect aspect)
    {
        Frame frame = Frame::Create(format, aspect);
        ASSERT_TRUE(frame);
        std::ranges::fill(frame.Bytes(), 255);
        mView->SetQpix(std::move(frame));
    }

    std::vector<Host::RGBPixel> Draw() const
    {
        Host::PixelSurface surface(kWidth, kHeight, kUnpainted);
        mView->UI_Draw({*zebui::ui::UI_NodeManager::Get(false).GetDefaultDrawSupplier(), surface});
        return surface.Pixels();
    }

    // The width isn't whole, yet the expected pictures reach column 599, so the right edge has to
    // round to 600.
    const std::shared_ptr<PreviewSubView> mView =
        std::make_shared<PreviewSubView>(zebui::RectF{0, 0, 599.6F, 390});
};

TEST_F(PreviewView, FitsTheFrameBetweenEqualBlackBands)
{
    // 1024 x 540 scaled to a width of 600 is 316 high, which leaves 37 rows above and 37 below.
    // Pixels of 2:1 make 30 x 39 look like 60 x 39, which fills the view. A zero denominator
    // leaves everything black.
    const struct {
        int32_t width, height;
        Frame::Aspect aspect;
        HostRect shown;
    } cases[] = {{1024, 540, {1, 1}, {0, 37, 600, 353}},
                 {30, 39, {1, 1}, {150, 0, 450, 390}},
                 {30, 39, {2, 1}, {0, 0, 600, 390}},
                 {30, 39, {1, 0}, {}}};
    for (const auto& [width, height, aspect, shown] : cases) {
        ShowWhite({width, height, Pixels::kBGRX8}, aspect);
        std::vector<Host::RGBPixel> expected(kWidth * kHeight);
        for (int y = shown.top; y < shown.bottom; ++y)
            std::fill_n(&expected[y * kWidth + shown.left], shown.Width(), kWhite);
        EXPECT_TRUE(Draw() == expected)
            << width << " x " << height << " at " << aspect.numerator << ":" << aspect.denominator;
    }
}

TEST_F(PreviewView, DrawsNeitherADisposedFrameNorOneInAnotherFormat)
{
    const std::vector nothing(kWidth * kHeight, kUnpainted);
    ShowWhite({8, 8, Pixels::kBGRA8}, {1, 1});
    mView->SetQpix({});
    // An empty frame doesn't stop the view from painting.
    EXPECT_FALSE(Draw() == nothing);

    mView->DisposeFrame();
    ShowWhite({8, 8, Pixels::kBGRXFloat}, {1, 1});
    EXPECT_TRUE(Draw() == nothing);
    // The view has let go of the disposed frame and kept no hold on the float one.
    EXPECT_EQ(Host::LiveFrameCount(), 0);
}

TEST(CanonGammas, AChoiceSurvivesAChangeOfColorSpaceAsWellAsItCan)
{
    using enum CanonGamma;
    constexpr uint32_t kBT2020 = 2, kDCIP3 = 3, kBT709 = 4, kUnknown = 9;
    const std::tuple<uint32_t, CanonGamma, CanonGamma> cases[] = {
        {kDCIP3, DCI, DCI},          {kDCIP3, BT709, CanonLog2},       {kDCIP3, WideDR, CanonLog2},
        {kBT709, PQWithOOTF, BT709}, {kBT709, DCI, CanonLog2},         {kBT2020, Unlisted, CanonLog2},
        {kUnknown, DCI, DCI},        {kBT2020, PQWithOOTF, PQWithOOTF}};
    // FindNearestGamma gives an index into the list for the same colour space, so both calls must
    // get the same one. In colour space 4, PQ with OOTF becomes BT.709 but DCI becomes Canon Log
    // 2.
    for (const auto& [colorSpace, before, after] : cases)
        EXPECT_EQ(GetAllowedGammas(colorSpace)[FindNearestGamma(colorSpace, before)], after)
            << "gamma " << static_cast<uint32_t>(before) << " in colour space " << colorSpace;
}

} // namespace
