/*
 * Paints one full frame. render_frame chooses the now-playing page or the guide. The guide is
 * painted in layers whose order matters: background, header band, category title, sleep pill,
 * update pill, information bar, channel list, detail panel, then the update dialog dimmed over all
 * of these, then the footer, then the exit dialog dimmed over everything. As a result, the footer
 * stays bright under the update dialog but is dimmed under the exit dialog. Texts are built in the
 * renderer's scratch strings. player_status_of and update_status_of substitute defaults when the
 * inputs carry null pointers.
 */
#include "graphics/GuideRules.h"
#include "graphics/Palette.h"
#include "graphics/ScreenParts.h"
#include "graphics/Screens.h"

#include <algorithm>
#include <variant>

namespace vavu {
namespace {

using namespace palette;

constexpr int kAreaTop = 94;
// Pitch = row height 68 + a 6-px gap, the same figures visible_rows divides by.
constexpr int kRowPitch = 74;
constexpr int kRowHeight = 68;
// Where the update pill may start at the furthest, right of the LIVE pill.
constexpr int kPillLeftEdge = 176;

// Static, because player_status_of returns a reference to it.
const PlayerStatus kIdlePlayer{};

const Category* current_category(const FrameInputs& in) {
    // Out-of-range indices, including an empty category list, give nullptr; callers then skip the
    // title or use a fallback name.
    return in.category_index < in.categories.size() ? in.categories[in.category_index] : nullptr;
}

void draw_badge_and_live(Renderer& r) {
    // The band fills rows 0-42 and the divider takes row 43, which is why the background starts at
    // row 44.
    r.fill_rect(0, 0, int(r.width()), 43, kBand);
    r.hline(0, int(r.width()) - 1, 43, kDivider);
    r.fill_rounded_rect(16, 8, 86, 28, 6, kBrandBlue);
    r.draw_text("VA-VU", 25, 13, kWhite, 16);
    r.fill_rounded_rect(110, 11, 58, 22, 11, kRed);
    r.draw_text("● LIVE", 118, 15, kWhite, 11);
}

void draw_category_title(Renderer& r, const FrameInputs& in) {
    const Category* category = current_category(in);
    if (!category)
        return;
    std::string& text = r.scratch();
    text += "◀ [L1]  ";
    r.append_visible(text, category->name, 15);
    text += "  [R1] ▶";
    r.draw_centered(text, 0, int(r.width()), 14, kCyan, 15);
}

// Returns the right edge left over for the update pill.
int draw_sleep_pill(Renderer& r, const FrameInputs& in) {
    const int w_screen = int(r.width());
    // Option 0 draws no pill and gives the update pill the full right margin, ending at w-16.
    if (in.sleep_choice == 0)
        return w_screen - 16;
    std::string& text = r.scratch();
    text += "⏰ ";
    if (in.sleep_active) {
        // Remaining time as MM:SS: 125 s gives "02:05". Minutes may run past two digits.
        append_number(text, in.sleep_remaining_seconds / 60, 2);
        text += ':';
        append_number(text, in.sleep_remaining_seconds % 60, 2);
    } else {
        text += sleep_label(in.sleep_choice);
    }
    const int w = r.text_width(text, 12);
    r.fill_rounded_rect(w_screen - w - 32, 8, w + 16, 28, 6, kAmber);
    r.draw_text(text, w_screen - w - 24, 14, kBlack, 12);
    // The pill ends at w_screen-16, so this leaves a 10-px gap left of it.
    return w_screen - w - 42;
}

// A visitor over UpdateStatus: each case appends its text to the shared string and returns the
// pill colour. add lets every case finish with one expression.
struct UpdatePill {
    Renderer& r;
    std::string& text;

    std::uint32_t operator()(const UpdateIdle&) const { return add("OTA Sẵn sàng", kSelected); }
    std::uint32_t operator()(const UpdateChecking&) const {
        return add("Đang kiểm tra...", kSelected);
    }
    std::uint32_t operator()(const UpdateAvailable& s) const {
        text += "Bản v";
        r.append_visible(text, s.version, 12);
        return add("!", kGreen);
    }
    std::uint32_t operator()(const UpdateChannelsUpdated& s) const {
        text += '+';
        append_number(text, s.channel_count);
        return add(" Kênh!", kGreen);
    }
    std::uint32_t operator()(const UpdateDownloading& s) const {
        text += "Tải ";
        // Progress 0.375 gives "Tải 37%".
        append_number(text, scaled_progress(s.progress, 100));
        return add("%", kCyan);
    }
    std::uint32_t operator()(const UpdateFailed&) const { return add("Lỗi OTA", kRed); }

    std::uint32_t add(std::string_view tail, std::uint32_t colour) const {
        text += tail;
        return colour;
    }
};

void draw_update_pill(Renderer& r, const FrameInputs& in, int right_edge) {
    std::string& text = r.scratch();
    const std::uint32_t colour = std::visit(UpdatePill{r, text}, update_status_of(in));
    int w = r.text_width(text, 12);
    if (w > r.measure_limit()) {
        // Too long to be right-aligned whole: cut to the header right of the
        // LIVE pill.
        constexpr std::string_view kDots = "...";
        // Room between the LIVE pill's edge and the right edge, less the pill's 16-px padding and
        // the dots.
        const int room = right_edge - kPillLeftEdge - 16 - r.text_width(kDots, 12);
        text.resize(r.fitting_length(text, 12, room));
        text += kDots;
        w = r.text_width(text, 12);
    }
    // The pill spans right_edge-w-16 to right_edge, with the text 8 px in from its left.
    r.fill_rounded_rect(right_edge - w - 16, 8, w + 16, 28, 6, colour);
    r.draw_text(text, right_edge - w - 8, 13, kWhite, 12);
}

void draw_information_bar(Renderer& r, const FrameInputs& in) {
    const int w_screen = int(r.width());
    // The box spans columns 16 to w-17 and rows 50-85; its outline is drawn over the fill.
    r.fill_rounded_rect(16, 50, w_screen - 32, 36, 6, kPanel);
    r.hline(16, w_screen - 17, 50, kDivider);
    r.hline(16, w_screen - 17, 85, kDivider);
    r.vline(16, 50, 85, kDivider);
    r.vline(w_screen - 17, 50, 85, kDivider);
    const Category* category = current_category(in);
    std::string& text = r.scratch();
    text += "📺 Danh Mục: ";
    r.append_visible(text, category ? std::string_view(category->name) : "Truyền hình", 13);
    text += "  •  ";
    append_number(text, in.channels.size());
    text += " Kênh phát trực tuyến  •  HD 720p / 1080p";
    r.draw_text(text, 30, 60, kCyan, 13);
    constexpr std::string_view kHint = "(▲ ▼) Chọn Kênh    (A) Xem Fullscreen";
    // Right-aligned, 30 px in from the screen edge.
    r.draw_text(kHint, w_screen - r.text_width(kHint, 12) - 30, 61, kAmber, 12);
}

void draw_footer(Renderer& r, const FrameInputs& in) {
    const int w_screen = int(r.width());
    const int h_screen = int(r.height());
    // The band covers the last 56 rows; its divider sits on the band's top row.
    r.fill_rect(0, h_screen - 56, w_screen, 56, kBand);
    r.hline(0, w_screen - 1, h_screen - 56, kDivider);
    std::string& text = r.scratch();
    const PlayerStatus& player = player_status_of(in);
    switch (player.kind) {
    case PlayerStatus::Kind::Idle:
        text += "■ Chưa chọn kênh";
        break;
    case PlayerStatus::Kind::Connecting:
        text += "⏳ Kết nối: ";
        break;
    case PlayerStatus::Kind::Playing:
        text += "▶ Đang xem: ";
        break;
    case PlayerStatus::Kind::Error:
        text += "✖ Lỗi: ";
        break;
    }
    if (player.kind != PlayerStatus::Kind::Idle)
        r.append_visible(text, player.text, 13);
    // The cut applies to the whole text, prefix included, at 240 px.
    text.resize(r.fitting_length(text, 13, 240));
    r.draw_text(text, 20, h_screen - 37, kWhite, 13);
    constexpr std::string_view kHelp =
        "[A] Xem Kênh    [B] Dừng/Thoát    [L1/R1] Nhóm Kênh    [Y] Cập Nhật Kênh    [X] OTA";
    // Ends 140 px from the right edge, leaving room for the volume text that ends 20 px from it.
    r.draw_text(kHelp, w_screen - r.text_width(kHelp, 12) - 140, h_screen - 37, kAmber, 12);
    std::string& volume = r.scratch();
    volume += "🔊 ";
    // Negative volumes are shown as 0.
    append_number(volume, std::uint64_t(std::max(in.volume, 0)));
    volume += '%';
    r.draw_text(volume, w_screen - r.text_width(volume, 12) - 20, h_screen - 37, kCyan, 12);
}

void draw_equaliser(Renderer& r, int p, int y, std::uint32_t tick) {
    // Eight bars, 3 px wide at a 5-px pitch from x = p-34, bottom-aligned at y+46. Bars 0-3 are
    // green, 4-5 cyan and 6-7 rose; the last ends at p+3.
    for (int b = 0; b < 8; ++b) {
        const int h = equaliser_bar_height(tick, b);
        const std::uint32_t colour = b < 4 ? kGreen : b < 6 ? kCyan : kRose;
        r.fill_rounded_rect(p - 34 + 5 * b, y + 46 - h, 3, h, 1, colour);
    }
}

void draw_row_frame(Renderer& r, int p, int y, bool selected) {
    // The selected row gets a two-pixel blue border, other rows a one-pixel divider outline, both
    // around x 16 to p+15 and rows y to y+67.
    if (selected) {
        r.fill_rounded_rect(16, y, p, kRowHeight, 8, kSelected);
        for (int i = 0; i < 2; ++i) {
            r.hline(16, 15 + p, y + i, kBrandBlue);
            r.hline(16, 15 + p, y + 66 + i, kBrandBlue);
            r.vline(16 + i, y, y + 67, kBrandBlue);
            r.vline(p + 14 + i, y, y + 67, kBrandBlue);
        }
        return;
    }
    r.fill_rounded_rect(16, y, p, kRowHeight, 8, kBand);
    r.hline(16, 15 + p, y, kDivider);
    r.hline(16, 15 + p, y + 67, kDivider);
    r.vline(16, y, y + 67, kDivider);
    r.vline(p + 15, y, y + 67, kDivider);
}

void draw_row_texts(Renderer& r, const FrameInputs& in, const Channel& channel, int p, int y) {
    // The label starts right of the row's left edge and is drawn at 12 px or
    // more, so no more of the name than this can be part of what shows.
    const std::string_view name = channel.name;
    const std::string_view label =
        short_label(channel.short_name, name.substr(0, r.drawable_length(name, 0, 12)));
    float size = 14;
    int w = r.text_width(label, size);
    // Labels 75 px or wider at 14 px are redrawn at 12 px.
    if (w >= 75) {
        size = 12;
        w = r.text_width(label, size);
    }
    // Centred over the 80-px swatch that starts at x = 26, but never less than 2 px into it. For a
    // 60-px label, x = 26 + 10 = 36.
    r.draw_text(label, 26 + std::max((80 - w) / 2, 2), y + 25, kWhite, size);
    // The full name starts at x = 118 and is clipped to p-150 px.
    r.draw_text_cut(name, 118, y + 14, kWhite, 15, p - 150);
    // The favourites set is optional; without one, no channel is marked.
    const bool favourite = in.favorites && in.favorites->contains(channel.id);
    std::string& subtitle = r.scratch();
    r.append_visible(subtitle, channel.frequency, 12);
    subtitle += "  •  H.264 / AAC";
    if (favourite)
        subtitle += " ⭐";
    r.draw_text(subtitle, 118, y + 38, favourite ? kAmber : kGrey, 12);
}

void draw_row(Renderer& r, const FrameInputs& in, size_t index, int p, int y) {
    const Channel& channel = *in.channels[index];
    draw_row_frame(r, p, y, index == in.selection);
    r.fill_rounded_rect(26, y + 11, 80, 46, 6, parse_swatch_colour(channel.color));
    draw_row_texts(r, in, channel, p, y);
    const PlayerStatus& player = player_status_of(in);
    // Only the row whose name equals the player's text gets the equaliser or the connecting tag.
    if (player.text != channel.name)
        return;
    if (player.kind == PlayerStatus::Kind::Playing)
        draw_equaliser(r, p, y, in.frame_counter);
    else if (player.kind == PlayerStatus::Kind::Connecting)
        r.draw_text("KẾT NỐI...", p - 44, y + 27, kAmber, 11);
}

void draw_list(Renderer& r, const FrameInputs& in, int p, int area_height) {
    if (in.channels.empty()) {
        // With no channels, a plain panel in the list's place holds the message.
        r.fill_rounded_rect(16, kAreaTop, p, area_height, 8, kBand);
        r.draw_text("Không có kênh truyền hình nào.", 40, 134, kGrey, 16);
        return;
    }
    const size_t visible = visible_rows(area_height);
    size_t index = first_shown_index(in.selection, visible);
    // Stops at the visible count or at the end of the list, whichever comes first.
    for (size_t k = 0; k < visible && index < in.channels.size(); ++k, ++index)
        draw_row(r, in, index, p, kAreaTop + kRowPitch * int(k));
}

} // namespace

const PlayerStatus& player_status_of(const FrameInputs& in) {
    return in.player_status ? *in.player_status : kIdlePlayer;
}

const UpdateStatus& update_status_of(const FrameInputs& in) {
    static const UpdateStatus kIdleUpdate{};
    return in.update_status ? *in.update_status : kIdleUpdate;
}

int list_width(int width) {
    // 56% of the width less 42 px, rounded down: 1280 gives 693, and 1024 gives 549.
    return 56 * (width - 42) / 100;
}

void render_channel_area(Renderer& renderer, int width, int area_height,
                         const FrameInputs& inputs) {
    const int p = list_width(width);
    draw_list(renderer, inputs, p, area_height);
    draw_detail_panel(renderer, inputs, width, p, area_height);
}

// The background where nothing solid covers it. The header band (rows 0-43)
// and the footer (the last 56 rows) cover it completely, and so does the
// detail panel between its rounded corners, so those parts are skipped.
static void fill_guide_background(Renderer& r, int area_height) {
    const int w = int(r.width());
    const int footer_top = int(r.height()) - 56;
    constexpr int kPanelRadius = 8;
    const int straight_top = kAreaTop + kPanelRadius;
    const int straight_bottom = kAreaTop + area_height - kPanelRadius;
    // When the area is too short for the panel to have straight sides, the whole middle is filled.
    if (straight_bottom <= straight_top) {
        r.fill_rect(0, 44, w, footer_top - 44, kBackground);
        return;
    }
    // Matches the detail panel's frame, which runs from list width + 26 to w-17 inclusive. The
    // corner pixels are covered by the top and bottom strips.
    const int panel_left = list_width(w) + 26;
    const int panel_end = w - 16;
    r.fill_rect(0, 44, w, straight_top - 44, kBackground);
    r.fill_rect(0, straight_top, panel_left, straight_bottom - straight_top, kBackground);
    r.fill_rect(panel_end, straight_top, w - panel_end, straight_bottom - straight_top,
                kBackground);
    r.fill_rect(0, straight_bottom, w, footer_top - straight_bottom, kBackground);
}

static void render_guide(Renderer& r, const FrameInputs& in) {
    // 94 px above the channel area plus the 56-px footer plus 4 px: 720 rows give 566.
    const int area_height = int(r.height()) - 154;
    fill_guide_background(r, area_height);
    draw_badge_and_live(r);
    draw_category_title(r, in);
    // The sleep pill is drawn first because its left edge sets where the update pill must end.
    draw_update_pill(r, in, draw_sleep_pill(r, in));
    draw_information_bar(r, in);
    render_channel_area(r, int(r.width()), area_height, in);
    if (in.mode == ScreenMode::UpdateDialog) {
        // Dims everything painted so far, leaving the footer painted after it bright.
        r.dim_rect(0, 0, int(r.width()), int(r.height()));
        draw_update_dialog(r, update_status_of(in));
    }
    draw_footer(r, in);
    if (in.mode == ScreenMode::ExitDialog) {
        // Painted last, so this dim covers the footer too.
        r.dim_rect(0, 0, int(r.width()), int(r.height()));
        draw_exit_dialog(r);
    }
}

void render_frame(Renderer& renderer, const FrameInputs& inputs) {
    // Any mode but NowPlaying paints the guide, with the dialog modes adding their overlays.
    if (inputs.mode == ScreenMode::NowPlaying)
        draw_now_playing_page(renderer, inputs);
    else
        render_guide(renderer, inputs);
}

} // namespace vavu
