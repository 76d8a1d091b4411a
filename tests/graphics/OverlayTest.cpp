/*
 * Checks the overlays drawn over the guide (the update dialog, the exit dialog, the now-playing
 * page and the connecting page) by rendering a fixture scene and probing single pixels and text
 * placements. The Overlay fixture holds one GuideScene and one 1280×720 Renderer. Each render call
 * sets the screen mode and hands the scene's refreshed inputs to render_frame, so a test changes
 * the scene's fields first and renders after. Expected colours are either plain palette values or
 * their dim_pixel and translucent_pixel forms, which tell whether a region was painted under the
 * dimming or over it.
 */
#include "ScreenFixture.h"
#include "graphics/Palette.h"
#include "graphics/PixelOps.h"
#include "graphics/Screens.h"

#include <gtest/gtest.h>

namespace vavu {
namespace {

using namespace palette;

class Overlay : public testing::Test {
  protected:
    // Converts signed test coordinates to the unsigned indices back_buffer().at takes; callers
    // pass only points inside the 1280×720 frame.
    std::uint32_t at(int x, int y) const {
        return r.back_buffer().at(std::uint32_t(x), std::uint32_t(y));
    }
    // Must come after any change to s, because refreshed() repoints the inputs' spans at the
    // scene's current vectors before render_frame reads them.
    void render(ScreenMode mode) {
        s.inputs.mode = mode;
        render_frame(r, s.refreshed());
    }

    test::GuideScene s;
    // Shared by every render call within one test.
    Renderer r{1280, 720};
};

TEST_F(Overlay, UpdateDialogBoxOverDimmedGuideWithBrightFooter) {
    render(ScreenMode::UpdateDialog);
    // Box x 420-859, y 250-469 with a two-pixel border.
    for (auto [x, y] :
         {std::pair{420, 300}, std::pair{421, 300}, std::pair{858, 300}, std::pair{859, 300},
          std::pair{600, 250}, std::pair{600, 251}, std::pair{600, 468}, std::pair{600, 469}})
        EXPECT_EQ(at(x, y), kBrandBlue) << x << "," << y;
    // Inside the border the box is filled with the undimmed panel colour.
    EXPECT_EQ(at(422, 450), kPanel);
    EXPECT_EQ(at(419, 300), dim_pixel(kBand));  // a dimmed list row
    EXPECT_EQ(at(860, 460), dim_pixel(kPanel)); // the dimmed detail panel
    EXPECT_EQ(at(300, 5), dim_pixel(kBand));    // header dimmed
    EXPECT_EQ(at(5, 700), kBand);               // footer painted after the dimming
    // At y 664 the footer's divider line is also left undimmed.
    EXPECT_EQ(at(5, 664), kDivider);
    // With s.update left at its default, the body shows the connecting text at the box's inner
    // left edge, x 444.
    EXPECT_TRUE(test::shows_text(r, "Đang kết nối máy chủ OTA...", 444, 340, kCyan, 14, kPanel));
}

TEST_F(Overlay, UpdateDialogBodies) {
    s.update = UpdateDownloading{0.5f};
    render(ScreenMode::UpdateDialog);
    // Track x 444..835 at y 350..365, fill 196 pixels.
    EXPECT_EQ(at(444 + 100, 358), kCyan);
    // Pixel 195 is the last filled one and pixel 196 the first unfilled one: half of the 392-pixel
    // track from 444 to 835.
    EXPECT_EQ(at(444 + 195, 358), kCyan);
    EXPECT_EQ(at(444 + 196, 358), kBand);
    EXPECT_EQ(at(444 + 391 - 1, 358), kBand);
    EXPECT_TRUE(test::shows_text(r, "50%", 630, 374, kWhite, 13, kPanel));
    s.update = UpdateDownloading{0.0f};
    render(ScreenMode::UpdateDialog);
    // At zero no fill is drawn, so even the track's first pixels keep the track colour.
    EXPECT_EQ(at(444 + 4, 358), kBand);
    EXPECT_TRUE(test::shows_text(r, "0%", 630, 374, kWhite, 13, kPanel));
    s.update = UpdateDownloading{1.7f}; // a bad figure never spills past the track
    render(ScreenMode::UpdateDialog);
    // A fraction of 1.7 is held to the track: its end turns cyan, and x 837 past it keeps the
    // panel colour.
    EXPECT_EQ(at(444 + 390, 358), kCyan);
    EXPECT_EQ(at(444 + 393, 358), kPanel);
    // The version is prefixed into the green line, and the download link sits below it in grey.
    s.update = UpdateAvailable{"1.2.3", "https://example.invalid/p.zip"};
    render(ScreenMode::UpdateDialog);
    EXPECT_TRUE(
        test::shows_text(r, "Tìm thấy phiên bản mới: v1.2.3", 444, 310, kGreen, 15, kPanel));
    EXPECT_TRUE(test::shows_text(r, "https://example.invalid/p.zip", 444, 340, kGrey, 13, kPanel));
    s.update = UpdateChannelsUpdated{1824};
    render(ScreenMode::UpdateDialog);
    EXPECT_TRUE(test::shows_text(r, "✅ Đã cập nhật thành công 1824 kênh mới!", 444, 330, kGreen, 15,
                                 kPanel));
    // The failure text is drawn at size 12 in grey, with the amber return hint lower in the box.
    s.update = UpdateFailed{"boom"};
    render(ScreenMode::UpdateDialog);
    EXPECT_TRUE(test::shows_text(r, "boom", 444, 340, kGrey, 12, kPanel));
    EXPECT_TRUE(test::shows_text(r, "Bấm [B] để quay lại", 444, 410, kAmber, 13, kPanel));
}

TEST_F(Overlay, ExitDialogDimsTheFooterToo) {
    render(ScreenMode::ExitDialog);
    // Border pixels of the exit box, which spans x 440-839 and y 270-449.
    for (auto [x, y] : {std::pair{440, 300}, std::pair{441, 300}, std::pair{838, 300},
                        std::pair{839, 300}, std::pair{600, 270}, std::pair{600, 449}})
        EXPECT_EQ(at(x, y), kBrandBlue) << x << "," << y;
    EXPECT_EQ(at(439, 300), dim_pixel(kBand));
    // This is the same footer pixel that stays kBand under the update dialog.
    EXPECT_EQ(at(5, 700), dim_pixel(kBand));
    EXPECT_EQ(at(466, 384), kBrandBlue); // button A (x + 24.., y + 110..)
    EXPECT_EQ(at(658, 384), kSelected);  // button B
    // The label is drawn over the selected button's fill.
    EXPECT_TRUE(test::shows_text(r, "[B] Ở Lại", 704, 392, kWhite, 14, kSelected));
}

// The error text replaces the channel status, and 3723 elapsed seconds must read as 1 h 2 min 3 s.
TEST_F(Overlay, NowPlayingPage) {
    s.player = PlayerStatus::error("Mất kết nối");
    s.inputs.elapsed_seconds = 3723;
    render(ScreenMode::NowPlaying);
    // The header ends at y 49 and the footer starts at y 674; between them the page is black.
    EXPECT_EQ(at(600, 5), translucent_pixel(kBlack));
    EXPECT_EQ(at(600, 49), 0xFF0D131Fu);
    EXPECT_EQ(at(600, 50), kBlack);
    EXPECT_EQ(at(600, 673), kBlack);
    EXPECT_EQ(at(5, 674), 0xFF0D131Fu);
    EXPECT_EQ(at(20, 24), kBrandBlue);
    // The centre is computed as the page would compute it: (1280 - w) / 2 from the renderer's own
    // text width.
    const int w = r.text_width("Mất kết nối", 18);
    EXPECT_TRUE(test::shows_text(r, "Mất kết nối", (1280 - w) / 2, 360, kGreen, 18, kBlack));
    EXPECT_TRUE(test::shows_text(r, "Kênh 0  •  HD", 90, 16, kWhite, 16, 0xFF0D131F));
    const int wc = r.text_width("01:02:03", 14);
    // The clock is right-aligned 20 pixels from the right edge.
    EXPECT_TRUE(test::shows_text(r, "01:02:03", 1280 - wc - 20, 16, kCyan, 14, 0xFF0D131F));
    EXPECT_TRUE(test::shows_text(r, "🔊 75%", 1200, 690, kCyan, 13, 0xFF0D131F));
    // With an empty channel list the header shows a generic name and quality; render refreshes the
    // emptied span first.
    s.channels.clear();
    render(ScreenMode::NowPlaying);
    EXPECT_TRUE(
        test::shows_text(r, "Kênh truyền hình  •  HD 720p", 90, 16, kWhite, 16, 0xFF0D131F));
}

TEST(ConnectingPage, DotsFollowThePassCounter) {
    Renderer r(1280, 720);
    // Each call repaints the same renderer and returns a copy of its pixels, so the comparisons
    // see separate frames.
    const auto dots_for = [&](std::uint32_t n) {
        render_connecting_page(r, "VTV1", n);
        return r.back_buffer().pixels;
    };
    // Counters 0, 5 and 24 give identical frames while 5 and 6 differ, so not every counter step
    // changes the page.
    EXPECT_EQ(dots_for(0), dots_for(5));
    EXPECT_EQ(dots_for(0), dots_for(24));
    EXPECT_NE(dots_for(5), dots_for(6));
    render_connecting_page(r, "VTV1", 6);
    const int w = r.text_width("○ ● ○", 20);
    EXPECT_TRUE(test::shows_text(r, "○ ● ○", (1280 - w) / 2, 385, kAmber, 20, kBackground));
    const int wt = r.text_width("ĐANG KẾT NỐI TRUYỀN HÌNH...", 18);
    EXPECT_TRUE(test::shows_text(r, "ĐANG KẾT NỐI TRUYỀN HÌNH...", (1280 - wt) / 2, 300, kSky, 18,
                                 kBackground));
    EXPECT_EQ(r.back_buffer().at(5, 5), kBackground);
    EXPECT_EQ(r.back_buffer().at(1279, 719), kBackground);
}

} // namespace
} // namespace vavu
