// Texts far longer than any box: every frame reads only the part of a text
// that can show, and paints what the same frame with the text cut well past
// the screen's edge paints. The unread part is made inaccessible, so walking
// into it crashes the test instead of only costing time.

#include "ScreenFixture.h"
#include "graphics/Palette.h"
#include "graphics/PixelOps.h"
#include "graphics/Screens.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace vavu {
namespace {

using namespace palette;

constexpr size_t kLong = 4u << 20;
// Far more than any box or screen holds at the layouts' sizes.
constexpr size_t kReadable = 64u << 10;

std::string long_text(std::string_view unit) {
    std::string out;
    while (out.size() < kLong)
        out += unit;
    return out;
}

// Makes the whole pages of `text` past its first kReadable bytes
// inaccessible for its lifetime. The text must stay in place meanwhile.
class PageGuard {
  public:
    explicit PageGuard(const std::string& text) {
        const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
        const auto start = reinterpret_cast<std::uintptr_t>(text.data());
        const std::uintptr_t begin = (start + kReadable + page - 1) / page * page;
        const std::uintptr_t end = (start + text.size()) / page * page;
        if (end <= begin)
            return;
        m_begin = reinterpret_cast<void*>(begin);
        m_size = end - begin;
        EXPECT_EQ(mprotect(m_begin, m_size, PROT_NONE), 0);
    }
    ~PageGuard() {
        if (m_size)
            mprotect(m_begin, m_size, PROT_READ | PROT_WRITE);
    }
    PageGuard(const PageGuard&) = delete;
    PageGuard& operator=(const PageGuard&) = delete;

  private:
    void* m_begin = nullptr;
    size_t m_size = 0;
};

TEST(LongText, MeasuringAndDrawingStopPastTheBox) {
    const std::string text = long_text("Kênh truyền hình rất dài ");
    const std::string_view head = std::string_view(text).substr(0, kReadable);
    Renderer cut(1280, 720);
    cut.fill_rect(0, 0, 1280, 720, kBackground);
    const int pen = cut.draw_text(head, 10, 10, kWhite, 15);
    const int cut_pen = cut.draw_text_cut(head, 10, 40, kWhite, 15, 500);
    cut.draw_centered(head, 0, 1280, 70, kWhite, 22);
    const size_t fits = cut.fitting_length(head, 15, 500);
    const size_t drawable = cut.drawable_length(head, 10, 15);
    const size_t visible = cut.visible_length(head, 12);
    const std::string truncated = cut.truncate_to_width(head, 15, 500);

    Renderer r(1280, 720);
    r.fill_rect(0, 0, 1280, 720, kBackground);
    const PageGuard guard(text);
    EXPECT_EQ(r.draw_text(text, 10, 10, kWhite, 15), pen);
    EXPECT_EQ(r.draw_text_cut(text, 10, 40, kWhite, 15, 500), cut_pen);
    r.draw_centered(text, 0, 1280, 70, kWhite, 22);
    EXPECT_EQ(r.back_buffer().pixels, cut.back_buffer().pixels);
    EXPECT_EQ(r.fitting_length(text, 15, 500), fits);
    EXPECT_EQ(r.drawable_length(text, 10, 15), drawable);
    EXPECT_LT(drawable, size_t(1000));
    EXPECT_EQ(r.visible_length(text, 12), visible);
    EXPECT_LT(visible, size_t(4000));
    EXPECT_EQ(r.truncate_to_width(text, 15, 500), truncated);
    std::string composed = "x";
    r.append_visible(composed, text, 12);
    EXPECT_EQ(composed.size(), 1 + visible);
}

// Every long text of a frame at once: the selected channel's name,
// frequency, description and colour, the category name and the player's text (the
// update status's texts come separately).
struct LongScene {
    explicit LongScene(size_t length) {
        const auto text = [length](std::string_view unit) {
            return long_text(unit).substr(0, length);
        };
        Channel& channel = s.catalog[0];
        channel.name = text("Kênh truyền hình rất dài ");
        channel.short_name.clear();
        channel.frequency = text("Live Stream ");
        channel.description = text("Mô tả kênh ");
        channel.color = text("FF");
        s.all.name = text("Tất Cả Các Kênh ");
        s.player = PlayerStatus::playing(text("Đang phát kênh khác "));
        version = text("1.0.");
        url = text("https://example.invalid/");
        message = text("curl exit status: 6 ");
    }

    void guard(std::vector<std::unique_ptr<PageGuard>>& guards) const {
        const Channel& channel = s.catalog[0];
        for (const std::string* t : {&channel.name, &channel.frequency, &channel.description,
                                     &channel.color, &s.all.name, &s.player.text})
            guards.push_back(std::make_unique<PageGuard>(*t));
    }

    test::GuideScene s;
    std::string version;
    std::string url;
    std::string message;
};

TEST(LongText, FramesReadOnlyWhatTheyShow) {
    LongScene cut(kReadable);
    LongScene whole(kLong);
    const auto paint = [](LongScene& scene, Renderer& r, int step) {
        switch (step) {
        case 0:
            scene.s.inputs.mode = ScreenMode::Guide;
            break;
        case 1:
            scene.s.inputs.mode = ScreenMode::UpdateDialog;
            break;
        case 2:
            scene.s.inputs.mode = ScreenMode::NowPlaying;
            break;
        case 3:
            render_connecting_page(r, scene.s.catalog[0].name, 7);
            return;
        }
        render_frame(r, scene.s.refreshed());
    };
    // Two statuses per scene, the whole one's guarded once in place.
    std::vector<UpdateStatus> statuses;
    for (LongScene* scene : {&cut, &whole}) {
        statuses.push_back(UpdateAvailable{scene->version, scene->url});
        statuses.push_back(UpdateFailed{scene->message});
    }
    std::vector<std::unique_ptr<PageGuard>> guards;
    whole.guard(guards);
    auto& available = std::get<UpdateAvailable>(statuses[2]);
    for (const std::string* t : {&available.version, &available.download_url,
                                 &std::get<UpdateFailed>(statuses[3]).message})
        guards.push_back(std::make_unique<PageGuard>(*t));
    for (auto [w, h] : {std::pair{1280u, 720u}, std::pair{1024u, 768u}}) {
        for (int step = 0; step < 4; ++step) {
            for (size_t status = 0; status < 2; ++status) {
                Renderer expected(w, h);
                Renderer actual(w, h);
                cut.s.inputs.update_status = &statuses[status];
                whole.s.inputs.update_status = &statuses[2 + status];
                paint(cut, expected, step);
                paint(whole, actual, step);
                EXPECT_EQ(actual.back_buffer().pixels, expected.back_buffer().pixels)
                    << w << " step " << step << " status " << status;
            }
        }
    }
}

TEST(LongText, TextsTooLongToAlignAreCutToTheirBox) {
    test::GuideScene s;
    s.update = UpdateAvailable{long_text("9"), std::string(120, 'u')};
    s.inputs.mode = ScreenMode::UpdateDialog;
    Renderer r(1280, 720);
    render_frame(r, s.refreshed());
    // The update pill stays right of the LIVE pill instead of running off the
    // left edge.
    EXPECT_EQ(r.back_buffer().at(172, 20), dim_pixel(kBand));
    // The dialog's texts end inside the box (x 420-859).
    for (int y = 330; y < 360; ++y)
        for (int x = 856; x < 880; ++x)
            ASSERT_NE(r.back_buffer().at(x, y), kGrey) << x << "," << y;
    for (int y = 300; y < 330; ++y)
        for (int x = 856; x < 880; ++x)
            ASSERT_NE(r.back_buffer().at(x, y), kGreen) << x << "," << y;
}

} // namespace
} // namespace vavu
