/*
 * Draws the channel guide from a test scene and checks chosen pixels against palette colours,
 * pinning where each part of the layout sits: header band, information bar, list rows, detail
 * panel, status pills and footer. Most checks read single pixels at fixed coordinates. Text is
 * checked through test::shows_text and test::ink_box. Tests change fields of the scene, then
 * redraw the whole frame from s.refreshed(). Most coordinates follow from a list width P of 693 at
 * 1280 wide and a row pitch of 74 starting at y 94.
 */
#include "ScreenFixture.h"
#include "graphics/GuideRules.h"
#include "graphics/Palette.h"
#include "graphics/PixelOps.h"
#include "graphics/Screens.h"

#include <gtest/gtest.h>

namespace vavu {
namespace {

using namespace palette;

// Each test starts from a new scene and a blank 1280x720 renderer.
class Guide : public testing::Test {
  protected:
    // The casts to unsigned mean callers must pass on-screen coordinates; a negative value would
    // wrap.
    std::uint32_t at(int x, int y) const {
        return r.back_buffer().at(std::uint32_t(x), std::uint32_t(y));
    }
    void render() { render_frame(r, s.refreshed()); }
    // The channel a list row shows, read back from its swatch colour.
    int channel_in_row(int k) const { return int(at(30, 94 + 74 * k + 35) & 0xFF) - 1; }

    test::GuideScene s;
    Renderer r{1280, 720};
};

// The header band ends with a divider at y 43, and the footer's top line is at 720 - 56 = 664.
TEST_F(Guide, BandsOutlinesAndBackground) {
    render();
    EXPECT_EQ(at(300, 5), kBand);
    EXPECT_EQ(at(300, 43), kDivider);
    EXPECT_EQ(at(300, 47), kBackground);
    EXPECT_EQ(at(16, 8), kBand);       // badge corner left alone
    EXPECT_EQ(at(18, 20), kBrandBlue); // badge
    EXPECT_EQ(at(16, 60), kDivider);   // information bar outline
    EXPECT_EQ(at(1263, 60), kDivider);
    EXPECT_EQ(at(500, 50), kDivider);
    EXPECT_EQ(at(500, 85), kDivider);
    EXPECT_EQ(at(20, 80), kPanel);
    EXPECT_EQ(at(400, 640), kBackground); // below the seventh row
    EXPECT_EQ(at(5, 663), kBackground);
    EXPECT_EQ(at(5, 664), kDivider); // footer top line at H - 56
    EXPECT_EQ(at(5, 700), kBand);
}

// Rows are 68 pixels tall with a 6-pixel gap: row 0 covers y 94 to 161 and row 1 starts at 168. A
// row reaches x P + 15 = 708.
TEST_F(Guide, SelectedAndPlainRows) {
    render();
    // Selected row 0: two-pixel brand border over the rounded fill.
    EXPECT_EQ(at(16, 94), kBrandBlue);
    EXPECT_EQ(at(17, 130), kBrandBlue);
    EXPECT_EQ(at(18, 130), kSelected);
    EXPECT_EQ(at(707, 130), kBrandBlue); // P + 14
    EXPECT_EQ(at(708, 130), kBrandBlue); // P + 15
    EXPECT_EQ(at(709, 130), kBackground);
    EXPECT_EQ(at(300, 161), kBrandBlue);
    EXPECT_EQ(at(300, 162), kBackground); // the 6-pixel gap
    // Row 1: one-pixel divider outline.
    EXPECT_EQ(at(16, 168), kDivider);
    EXPECT_EQ(at(17, 200), kBand);
    EXPECT_EQ(at(708, 200), kDivider);
    EXPECT_EQ(at(300, 235), kDivider);
    EXPECT_EQ(channel_in_row(0), 0);
    EXPECT_EQ(channel_in_row(6), 6);
    EXPECT_EQ(at(26, 105), kSelected); // swatch corner untouched
}

// With 7 visible rows and selection 9, the list starts at 9 - 7 + 1 = 3. It shows channels 3 to 9,
// with the selection on row 6.
TEST_F(Guide, ScrollingKeepsSelectionOnTheLastRow) {
    s.inputs.selection = 9;
    render();
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(channel_in_row(k), 3 + k);
    EXPECT_EQ(at(18, 94 + 74 * 6 + 30), kSelected);
    EXPECT_EQ(at(18, 94 + 30), kBand);
}

// The detail panel runs from x 719 to 1263 down to y 659. The preview border turns from divider to
// brand blue once a channel plays.
TEST_F(Guide, DetailPanelFrameAndPreviewBorder) {
    render();
    EXPECT_EQ(at(719, 94), kDivider);
    EXPECT_EQ(at(719, 300), kDivider);
    EXPECT_EQ(at(1263, 300), kDivider);
    EXPECT_EQ(at(900, 659), kDivider);
    EXPECT_EQ(at(900, 640), kPanel);
    EXPECT_EQ(at(735, 200), kDivider); // preview border, not playing
    EXPECT_EQ(at(1247, 200), kDivider);
    EXPECT_EQ(at(740, 200), kBlack);
    s.player = PlayerStatus::playing("Kênh 0");
    render();
    EXPECT_EQ(at(735, 200), kBrandBlue);
    EXPECT_EQ(at(736, 279), kBrandBlue);
}

// Eight bars on a 5-pixel pitch from x P - 34: green for bars 0 to 3, cyan for 4 and 5, rose for 6
// and 7. Each bar rises h pixels from y 94 + 45, with the selected row's fill just above it.
TEST_F(Guide, EqualiserBarsForThePlayingChannel) {
    s.player = PlayerStatus::playing("Kênh 0");
    s.inputs.frame_counter = 42;
    render();
    const int p = 693;
    for (int b = 0; b < 8; ++b) {
        const int h = equaliser_bar_height(42, b);
        const std::uint32_t colour = b < 4 ? kGreen : b < 6 ? kCyan : kRose;
        // Column 1 of each bar is its middle, the only one that reaches the full height past the
        // rounded top.
        const int x = p - 34 + 5 * b + 1; // middle column spans the full height
        EXPECT_EQ(at(x, 94 + 45), colour) << b;
        EXPECT_EQ(at(x, 94 + 46 - h), colour) << b;
        EXPECT_EQ(at(x, 94 + 45 - h), kSelected) << b;
        EXPECT_EQ(at(x - 1, 94 + 46 - h), kSelected) << b; // rounded top
    }
}

// The connecting mark appears only on the row whose name matches, here row 1 at y 168; row 2 at y
// 242 stays bare.
TEST_F(Guide, ConnectingMarkOnlyOnTheNamedRow) {
    s.player = PlayerStatus::connecting("Kênh 1");
    render();
    const test::Box mark = test::ink_box(r.back_buffer(), kBand, 600, 168 + 20, 707, 168 + 45);
    EXPECT_NEAR(mark.left, 693 - 44, 2);
    EXPECT_NEAR(mark.top, 168 + 27, 3); // the circumflex-acute rises above the cap height
    EXPECT_TRUE(test::ink_box(r.back_buffer(), kBand, 600, 242 + 20, 707, 242 + 45).empty());
}

// The update pill's colour follows its status. A chosen sleep timer takes the right edge and
// pushes the update pill left. An active timer shows its remaining 754 s as 12:34 (12 × 60 + 34).
TEST_F(Guide, PillsFollowSleepAndUpdateStatus) {
    render();
    EXPECT_EQ(at(1260, 22), kSelected); // Idle update pill at the right edge
    struct Case {
        UpdateStatus status;
        std::uint32_t colour;
    };
    for (const Case& c :
         {Case{UpdateChecking{}, kSelected}, Case{UpdateAvailable{"2.0", "u"}, kGreen},
          Case{UpdateChannelsUpdated{5}, kGreen}, Case{UpdateDownloading{0.456f}, kCyan},
          Case{UpdateFailed{"x"}, kRed}}) {
        s.update = c.status;
        render();
        EXPECT_EQ(at(1260, 22), c.colour) << c.status.index();
    }
    s.update = UpdateDownloading{0.456f};
    render();
    // Progress 0.456 prints as 45%, scaled and truncated.
    const int w = r.text_width("Tải 45%", 12);
    EXPECT_TRUE(test::shows_text(r, "Tải 45%", 1264 - w - 8, 13, kWhite, 12, kCyan));
    s.inputs.sleep_choice = 2;
    render();
    const int ws = r.text_width("⏰ 30m", 12);
    EXPECT_EQ(at(1260, 22), kAmber);
    EXPECT_TRUE(test::shows_text(r, "⏰ 30m", 1280 - ws - 24, 14, kBlack, 12, kAmber));
    EXPECT_EQ(at(1280 - ws - 42 - 4, 22), kCyan); // the update pill moved left of it
    s.inputs.sleep_active = true;
    s.inputs.sleep_remaining_seconds = 754;
    render();
    const int wc = r.text_width("⏰ 12:34", 12);
    EXPECT_TRUE(test::shows_text(r, "⏰ 12:34", 1280 - wc - 24, 14, kBlack, 12, kAmber));
}

// A 60-character playing name is cut to stay within 240 pixels from x 20.
TEST_F(Guide, FooterTextsAndCutStatus) {
    s.player = PlayerStatus::playing(std::string(60, 'W'));
    render();
    const test::Box status = test::ink_box(r.back_buffer(), kBand, 0, 670, 300, 719);
    EXPECT_GE(status.left, 20);
    EXPECT_LE(status.right, 20 + 240);
    EXPECT_GE(status.top, 683);
    const std::string volume = "🔊 75%";
    EXPECT_TRUE(
        test::shows_text(r, volume, 1280 - r.text_width(volume, 12) - 20, 683, kCyan, 12, kBand));
}

// An empty list with category_index 5 out of range: the empty-list panel replaces the rows, the
// header has no title, and the info bar counts 0.
TEST_F(Guide, EmptyViewAndInvalidIndices) {
    s.channels.clear();
    s.inputs.category_index = 5;
    render();
    EXPECT_EQ(at(16, 300), kBand); // the empty-list panel (straight edge)
    EXPECT_EQ(at(16, 94), kBackground);
    EXPECT_TRUE(test::shows_text(r, "Không có kênh truyền hình nào.", 40, 134, kGrey, 16, kBand));
    EXPECT_TRUE(test::shows_text(r, "Không có kênh chọn.", 693 + 46, 124, kGrey, 16, kPanel));
    // No category title: the header's middle is bare band.
    EXPECT_TRUE(test::ink_box(r.back_buffer(), kBand, 400, 0, 900, 43).empty());
    const std::string info =
        "📺 Danh Mục: Truyền hình  •  0 Kênh phát trực tuyến  •  HD 720p / 1080p";
    EXPECT_TRUE(test::shows_text(r, info, 30, 60, kCyan, 13, kPanel));
}

// Names too wide for P - 150 at 15 px end in "...". A channel without its own description shows
// the default text, cut to the detail panel's width.
TEST_F(Guide, LongNameIsCutWithDotsAndDescriptionDefaults) {
    s.catalog[0].name = std::string(40, 'M');
    render();
    const std::string cut = r.truncate_to_width(s.catalog[0].name, 15, 693 - 150);
    ASSERT_TRUE(cut.ends_with("..."));
    EXPECT_TRUE(test::shows_text(r, cut, 118, 94 + 14, kWhite, 15, kSelected));
    const std::string description = r.truncate_to_width(
        "Kênh truyền hình trực tuyến tốc độ cao dành cho máy TrimUI", 12, 1280 - 693 - 74);
    EXPECT_TRUE(test::shows_text(r, description, 735, 296, kGrey, 12, kPanel));
}

// A favourite adds a star and an amber subtitle to its row only; the next row keeps the plain grey
// subtitle.
TEST_F(Guide, FavouriteSubtitleIsAmber) {
    s.favourites.insert("ch1");
    render();
    EXPECT_TRUE(test::shows_text(r, "HD  •  H.264 / AAC ⭐", 118, 168 + 38, kAmber, 12, kBand));
    EXPECT_TRUE(test::shows_text(r, "HD  •  H.264 / AAC", 118, 242 + 38, kGrey, 12, kBand));
}

// 768 - 154 = 614 gives 8 visible rows. Selection 19 starts the list at 12, the last row sits at
// 94 + 74 × 7 = 612, and row 0's swatch reads channel 12.
TEST(GuideBrick, GeometryAt1024x768) {
    test::GuideScene s;
    Renderer r(1024, 768);
    s.inputs.selection = 19;
    render_frame(r, s.refreshed());
    const Bitmap& b = r.back_buffer();
    // P = 549, eight rows, the last at y 612 holding the selection.
    EXPECT_EQ(b.at(16 + 549 - 1, 612 + 30), kBrandBlue);
    EXPECT_EQ(b.at(20, 612 + 30), kSelected);
    EXPECT_EQ(b.at(30, 94 + 35) & 0xFF, 12u + 1);
    EXPECT_EQ(b.at(575, 300), kDivider); // detail panel from x 575 to 1007
    EXPECT_EQ(b.at(1007, 300), kDivider);
    EXPECT_EQ(b.at(1008, 300), kBackground);
    EXPECT_EQ(b.at(5, 768 - 56), kDivider);
}

} // namespace
} // namespace vavu

namespace vavu {
namespace {

// Picks the first candidate whose 14-px width is at least 75 and whose 12-px width is at most 76.
// It must appear centred in the 80-pixel swatch at 12 px, keeping at least 2 pixels of margin, and
// not at 14 px.
TEST_F(Guide, WideShortLabelDropsToTwelvePixels) {
    // A label too wide for 14 px that still fits the swatch at 12 px.
    std::string label;
    for (const char* candidate : {"VTV5 HD", "THVL1 HD", "HTV9 HDTV", "VTV10 HD", "HTVC PHIM"}) {
        const int w14 = r.text_width(candidate, 14);
        if (w14 >= 75 && r.text_width(candidate, 12) <= 76) {
            label = candidate;
            break;
        }
    }
    ASSERT_FALSE(label.empty());
    s.catalog[1].short_name = label;
    render();
    const int x = 26 + std::max((80 - r.text_width(label, 12)) / 2, 2);
    EXPECT_TRUE(test::shows_text(r, label, x, 168 + 25, kWhite, 12, 0xFF000002));
    EXPECT_FALSE(test::shows_text(r, label, 26 + std::max((80 - r.text_width(label, 14)) / 2, 2),
                                  168 + 25, kWhite, 14, 0xFF000002));
}

// The panel title is shortened with fitting_length to span - 20 with no dots. span is 1280 - 693 -
// 74 = 513. The title is centred in the span, and no ink may follow its last character.
TEST_F(Guide, PanelTitleIsCutWithoutDots) {
    s.catalog[0].name = std::string(80, 'W');
    render();
    const int x0 = 693 + 42, span = 1280 - 693 - 74;
    std::string title = "📺 " + s.catalog[0].name;
    title.resize(r.fitting_length(title, 14, span - 20));
    EXPECT_LE(r.text_width(title, 14), span - 20);
    const int w = r.text_width(title, 14);
    EXPECT_TRUE(test::shows_text(r, title, x0 + (span - w) / 2, 190, kWhite, 14, kBlack));
    const test::Box box = test::ink_box(r.back_buffer(), kBlack, x0 + 2, 186, x0 + span - 2, 212);
    EXPECT_LT(box.right, x0 + (span - w) / 2 + w + 2); // nothing after the last W
}

} // namespace
} // namespace vavu
