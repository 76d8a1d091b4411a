/*
 * Paints the guide's right-hand detail panel for the selected channel: a bordered rounded panel,
 * then a colour swatch with the short name, a player status line, a preview box, a description and
 * a column of fixed detail rows. draw_detail_panel is the entry point. It paints the frame first,
 * so a selection past the end of the list still gets the empty panel with a message. A
 * PanelGeometry is worked out once from the screen width and the list width `p`, then handed to
 * every helper. All vertical positions are fixed offsets from kAreaTop, and only the detail rows
 * check `area_height`.
 */
#include "graphics/GuideRules.h"
#include "graphics/Palette.h"
#include "graphics/ScreenParts.h"

namespace vavu {
namespace {

using namespace palette;

// Top of the channel area, below the header band and the information bar; GuideScreen.cpp uses the
// same value for the list rows.
constexpr int kAreaTop = 94;

struct PanelGeometry {
    int x0;    // left edge of the contents
    int right; // right text edge
    int span;  // inner width
};

// The panel spans x = p+26 through width-17 inclusive. For width 1280 and p = 693 that is 719 to
// 1263, a fill 545 px wide.
void draw_panel_frame(Renderer& r, int width, int p, int area_height) {
    const int bottom = kAreaTop + area_height - 1;
    r.fill_rounded_rect(p + 26, kAreaTop, width - p - 42, area_height, 8, kPanel);
    r.hline(p + 26, width - 17, kAreaTop, kDivider);
    r.hline(p + 26, width - 17, bottom, kDivider);
    r.vline(p + 26, kAreaTop, bottom, kDivider);
    r.vline(width - 17, kAreaTop, bottom, kDivider);
}

// Drawn at x = p+134, which is 92 px right of the contents edge, so it sits just past the 80-px
// swatch.
void draw_status_line(Renderer& r, const PlayerStatus& player, int x) {
    switch (player.kind) {
    case PlayerStatus::Kind::Idle:
        r.draw_text("○ SẴN SÀNG PHÁT", x, 118, kGrey, 13);
        break;
    case PlayerStatus::Kind::Connecting:
        r.draw_text("⏳ ĐANG KẾT NỐI LUỒNG...", x, 118, kAmber, 13);
        break;
    case PlayerStatus::Kind::Playing:
        r.draw_text("● ĐANG PHÁT VIDEO", x, 118, kGreen, 13);
        break;
    case PlayerStatus::Kind::Error:
        r.draw_text("✖ LỖI ĐƯỜNG TRUYỀN", x, 118, kRed, 13);
        break;
    }
}

// The box covers rows 150-279. The loop draws a two-pixel border: rows 150-151 and 278-279, and
// columns x0, x0+1, right-1 and right. The border is blue only while a stream is playing.
void draw_preview(Renderer& r, const Channel& channel, const PanelGeometry& g, bool playing) {
    const int right = g.x0 + g.span - 1;
    r.fill_rounded_rect(g.x0, 150, g.span, 130, 8, kBlack);
    const std::uint32_t border = playing ? kBrandBlue : kDivider;
    for (int i = 0; i < 2; ++i) {
        r.hline(g.x0, right, 150 + i, border);
        r.hline(g.x0, right, 278 + i, border);
        r.vline(g.x0 + i, 150, 279, border);
        r.vline(right - 1 + i, 150, 279, border);
    }
    std::string& title = r.scratch();
    title += "📺 ";
    r.append_visible(title, channel.name, 14);
    // Cut to span-20 so that centring leaves at least 10 px on each side.
    title.resize(r.fitting_length(title, 14, g.span - 20));
    r.draw_centered(title, g.x0, g.span, 190, kWhite, 14);
    std::string& quality = r.scratch();
    quality += "Chất lượng: ";
    r.append_visible(quality, channel.frequency, 12);
    quality += "  •  HLS Live Stream";
    r.draw_centered(quality, g.x0, g.span, 218, kCyan, 12);
    if (playing)
        r.draw_centered("▶ ĐANG PHÁT TRÊN MÀN HÌNH (Bấm B để dừng)", g.x0, g.span, 246, kGreen, 12);
    else
        r.draw_centered("▶ Bấm phím (A) để phát Toàn Màn Hình", g.x0, g.span, 246, kAmber, 12);
}

// Channels with no description get a fixed fallback text; either text is clipped to the panel's
// inner width.
void draw_description(Renderer& r, const Channel& channel, const PanelGeometry& g) {
    const std::string_view text =
        channel.description.empty()
            ? std::string_view("Kênh truyền hình trực tuyến tốc độ cao dành cho máy TrimUI")
            : std::string_view(channel.description);
    r.draw_text_cut(text, g.x0, 296, kGrey, 12, g.span);
}

// The label starts at the contents edge and the value is right-aligned to end at g.right. For
// width 1280 those are 735 and 1248.
void draw_detail_row(Renderer& r, const PanelGeometry& g, int y, std::string_view label,
                     std::string_view value) {
    r.draw_text(label, g.x0, y, kGrey, 12);
    r.draw_text(value, g.right - r.text_width(value, 12), y, kCyan, 12);
}

// Rows sit 20 px apart from y = 320. A row at y is painted when y+18 ≤ kAreaTop+area_height-14.
// For a 720-px screen, area_height is 566 and the limit is 646, so all five rows fit. Rows go down
// the screen, so once one row fails, every later row fails too.
void draw_detail_rows(Renderer& r, const FrameInputs& in, const PanelGeometry& g, int area_height) {
    // A row is painted only when it ends above the footer's margin.
    const int limit = kAreaTop + area_height - 14;
    const auto fits = [limit](int y) { return limit >= y + 18; };
    if (fits(320))
        draw_detail_row(r, g, 320, "Định dạng video:", "H.264 High Profile (25/50 fps)");
    if (fits(340))
        draw_detail_row(r, g, 340, "Âm thanh:", "AAC Stereo • 48 kHz Bit-perfect");
    if (fits(360))
        draw_detail_row(r, g, 360, "Engine giải mã:", "Hardware Framebuffer /dev/fb0");
    if (fits(380)) {
        std::string& clock = r.scratch();
        // elapsed_seconds shown as HH:MM:SS.
        append_clock(clock, in.elapsed_seconds);
        draw_detail_row(r, g, 380, "Thời gian xem:", clock);
    }
    if (fits(400))
        draw_detail_row(r, g, 400, "Hẹn giờ tắt:", sleep_label(in.sleep_choice));
}

} // namespace

void draw_detail_panel(Renderer& r, const FrameInputs& in, int width, int p, int area_height) {
    draw_panel_frame(r, width, p, area_height);
    // Also covers an empty channel list, where any selection is out of range.
    if (in.selection >= in.channels.size()) {
        r.draw_text("Không có kênh chọn.", p + 46, 124, kGrey, 16);
        return;
    }
    const Channel& channel = *in.channels[in.selection];
    // x0 = p+42, right = width-32, span = width-p-74; for width 1280 and p = 693 these are 735,
    // 1248 and 513.
    const PanelGeometry g{p + 42, width - 32, width - p - 74};
    r.fill_rounded_rect(g.x0, 110, 80, 30, 6, parse_swatch_colour(channel.color));
    // Centred over the 80-px swatch drawn just above.
    r.draw_centered(channel.short_name, g.x0, 80, 118, kWhite, 13);
    // Falls back to a default status when the inputs carry no player status.
    const PlayerStatus& player = player_status_of(in);
    draw_status_line(r, player, p + 134);
    draw_preview(r, channel, g, player.kind == PlayerStatus::Kind::Playing);
    draw_description(r, channel, g);
    draw_detail_rows(r, in, g, area_height);
}

} // namespace vavu
