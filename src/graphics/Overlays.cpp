/*
 * Paints the two modal dialogs, the now-playing page and the connecting page onto a Renderer, each
 * at fixed pixel sizes centred on the buffer. The update dialog draws its frame and title, then
 * visits the UpdateStatus variant with UpdateDialogBody, which has one overload per state. Texts
 * built at run time are composed in the renderer's scratch string, and every scratch() call clears
 * it. So each composed text must be drawn before scratch() is called again, as the now-playing top
 * bar does with its title and then its clock.
 */
#include "graphics/GuideRules.h"
#include "graphics/Palette.h"
#include "graphics/ScreenParts.h"
#include "graphics/Screens.h"

#include <algorithm>
#include <array>
#include <variant>

namespace vavu {
namespace {

using namespace palette;

// The dialog's 440-pixel width minus its 24-pixel margin on each side: 440 − 48 = 392.
constexpr int kTrackWidth = 392;
// The update dialog's texts are cut to its inner width (the dots may run into
// the right margin).
constexpr int kDialogTextWidth = 392;

// A dialog box with its two-pixel brand border.
void draw_dialog_box(Renderer& r, int x, int y, int w, int h) {
    // Radius-12 fill first, then two passes of straight lines. Pass i = 0 draws the outer ring
    // (rows y and y + h − 2, columns x and x + w − 2), and i = 1 draws the ring one pixel further
    // in.
    r.fill_rounded_rect(x, y, w, h, 12, kPanel);
    for (int i = 0; i < 2; ++i) {
        r.hline(x, x + w - 1, y + i, kBrandBlue);
        r.hline(x, x + w - 1, y + h - 2 + i, kBrandBlue);
        r.vline(x + i, y, y + h - 1, kBrandBlue);
        r.vline(x + w - 2 + i, y, y + h - 1, kBrandBlue);
    }
}

// Holds the dialog's top-left corner; every body is laid out below the title drawn at y + 24.
struct UpdateDialogBody {
    Renderer& r;
    int x;
    int y;

    // Idle and Checking share one body: the connecting line at y + 90.
    void operator()(const UpdateIdle&) const { connecting(); }
    void operator()(const UpdateChecking&) const { connecting(); }
    void operator()(const UpdateAvailable& s) const {
        std::string& text = r.scratch();
        text += "Tìm thấy phiên bản mới: v";
        // Only the part of the version that could ever show is appended, so an oversized version
        // string costs no more than a short one.
        r.append_visible(text, s.version, 15);
        r.draw_text_cut(text, x + 24, y + 60, kGreen, 15, kDialogTextWidth);
        // The URL is cut to 392 pixels with dots; only the dots may run past that width.
        r.draw_text_cut(s.download_url, x + 24, y + 90, kGrey, 13, kDialogTextWidth);
        r.draw_text("Bấm [A] để cài đặt ngay   •   Bấm [B] để hủy", x + 24, y + 160, kAmber, 13);
    }
    void operator()(const UpdateChannelsUpdated& s) const {
        std::string& text = r.scratch();
        text += "✅ Đã cập nhật thành công ";
        append_number(text, s.channel_count);
        text += " kênh mới!";
        r.draw_text(text, x + 24, y + 80, kGreen, 15);
        r.draw_text("Bấm [B] để tiếp tục", x + 24, y + 160, kAmber, 13);
    }
    void operator()(const UpdateDownloading& s) const {
        r.draw_text("Đang tải gói cập nhật mới...", x + 24, y + 60, kCyan, 15);
        r.fill_rounded_rect(x + 24, y + 100, kTrackWidth, 16, 4, kBand);
        // A progress above 1 must not run the fill past its track.
        const auto fill =
            int(std::min<std::uint64_t>(scaled_progress(s.progress, kTrackWidth), kTrackWidth));
        // A fill of zero pixels leaves the bare track, so nothing is painted over it.
        if (fill > 0)
            r.fill_rounded_rect(x + 24, y + 100, fill, 16, 4, kCyan);
        std::string& text = r.scratch();
        append_number(text, scaled_progress(s.progress, 100));
        text += '%';
        // The track spans x + 24 to x + 416, so the percentage sits just left of its middle at x +
        // 220.
        r.draw_text(text, x + 210, y + 124, kWhite, 13);
    }
    void operator()(const UpdateFailed& s) const {
        r.draw_text("✖ Không thể cập nhật OTA", x + 24, y + 60, kRed, 15);
        r.draw_text_cut(s.message, x + 24, y + 90, kGrey, 12, kDialogTextWidth);
        r.draw_text("Bấm [B] để quay lại", x + 24, y + 160, kAmber, 13);
    }
    void connecting() const {
        r.draw_text("Đang kết nối máy chủ OTA...", x + 24, y + 90, kCyan, 14);
    }
};

// The Error kind shows the player's own text; every other kind shows a fixed line. Each is centred
// across the full buffer width.
void draw_player_centre_line(Renderer& r, const PlayerStatus& player, int y) {
    std::string_view text;
    switch (player.kind) {
    case PlayerStatus::Kind::Idle:
        text = "■ Đã dừng phát";
        break;
    case PlayerStatus::Kind::Connecting:
        text = "⏳ ĐANG KẾT NỐI VÀ TẢI LUỒNG HLS...";
        break;
    case PlayerStatus::Kind::Playing:
        text = "▶ ĐANG TRUYỀN PHÁT H.264 LÊN FRAMEBUFFER";
        break;
    case PlayerStatus::Kind::Error:
        text = player.text;
        break;
    }
    r.draw_centered(text, 0, int(r.width()), y, kGreen, 18);
}

void draw_now_playing_top(Renderer& r, const FrameInputs& in) {
    const int w = int(r.width());
    r.translucent_bar(0, 0, w, 50);
    r.fill_rounded_rect(16, 10, 60, 28, 6, kBrandBlue);
    r.draw_text("VA-VU", 24, 15, kWhite, 14);
    std::string& title = r.scratch();
    // An out-of-range selection, including any selection into an empty channel list, gives null,
    // and the placeholder name and quality are shown instead.
    const Channel* channel =
        in.selection < in.channels.size() ? in.channels[in.selection] : nullptr;
    r.append_visible(title, channel ? std::string_view(channel->name) : "Kênh truyền hình", 16);
    title += "  •  ";
    r.append_visible(title, channel ? std::string_view(channel->frequency) : "HD 720p", 16);
    r.draw_text(title, 90, 16, kWhite, 16);
    std::string& clock = r.scratch();
    append_clock(clock, in.elapsed_seconds);
    // The clock is right-aligned: its measured width is subtracted, so its end lands 20 pixels
    // from the right edge.
    r.draw_text(clock, w - r.text_width(clock, 14) - 20, 16, kCyan, 14);
}

} // namespace

void draw_update_dialog(Renderer& r, const UpdateStatus& status) {
    // Centres the 440 × 220 box; for example, a 640 × 480 buffer gives x = 100 and y = 130.
    const int x = (int(r.width()) - 440) / 2;
    const int y = (int(r.height()) - 220) / 2;
    draw_dialog_box(r, x, y, 440, 220);
    r.draw_text("⚡ CẬP NHẬT TRỰC TUYẾN (OTA)", x + 24, y + 24, kWhite, 16);
    std::visit(UpdateDialogBody{r, x, y}, status);
}

void draw_exit_dialog(Renderer& r) {
    const int x = (int(r.width()) - 400) / 2;
    const int y = (int(r.height()) - 180) / 2;
    draw_dialog_box(r, x, y, 400, 180);
    r.draw_text("XÁC NHẬN THOÁT VA-VU", x + 24, y + 24, kWhite, 16);
    r.draw_text("Bạn có muốn thoát ứng dụng và trở về MainUI?", x + 24, y + 64, kGrey, 13);
    r.fill_rounded_rect(x + 24, y + 110, 160, 40, 6, kBrandBlue);
    r.draw_text("[A] Thoát Ngay", x + 46, y + 122, kWhite, 14);
    r.fill_rounded_rect(x + 216, y + 110, 160, 40, 6, kSelected);
    r.draw_text("[B] Ở Lại", x + 264, y + 122, kWhite, 14);
}

void draw_now_playing_page(Renderer& r, const FrameInputs& in) {
    const int w = int(r.width());
    const int h = int(r.height());
    r.fill_rect(0, 0, w, h, kBlack);
    draw_now_playing_top(r, in);
    draw_player_centre_line(r, player_status_of(in), h / 2);
    r.translucent_bar(0, h - 46, w, 46);
    r.draw_centered("[B] Quay lại Danh mục kênh    [▲ ▼] Đổi kênh    [Start] Ẩn/Hiện OSD", 0, w,
                    h - 30, kAmber, 13);
    std::string& volume = r.scratch();
    volume += "🔊 ";
    // A negative volume is clamped to 0 before the conversion to unsigned, so it reads "0%".
    append_number(volume, std::uint64_t(std::max(in.volume, 0)));
    volume += '%';
    r.draw_text(volume, w - 80, h - 30, kCyan, 13);
}

void render_connecting_page(Renderer& r, std::string_view channel_name,
                            std::uint32_t pass_counter) {
    static constexpr std::array<std::string_view, 4> kDots = {"● ○ ○", "○ ● ○", "○ ○ ●", "● ● ●"};
    const int w = int(r.width());
    // Halved while still unsigned, then converted; an odd height rounds down.
    const int half = int(r.height() / 2);
    r.fill_rect(0, 0, w, int(r.height()), kBackground);
    r.draw_centered("ĐANG KẾT NỐI TRUYỀN HÌNH...", 0, w, half - 60, kSky, 18);
    r.draw_centered(channel_name, 0, w, half - 20, kWhite, 22);
    // Each dot frame holds for 6 passes, so the cycle is 24 passes. For example, counter 13 gives
    // 13 / 6 = 2, which shows the third frame.
    r.draw_centered(kDots[pass_counter / 6 % 4], 0, w, half + 25, kAmber, 20);
    r.draw_centered("Nhấn B để quay lại | DPAD để chuyển kênh", 0, w, half + 75, kGrey, 13);
}

} // namespace vavu
