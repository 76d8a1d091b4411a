/*
 * Checks how Framebuffer opens a display device, settles its width, height and stride, copies a
 * bitmap into mapped memory, and falls back to a simulator when opening or mapping fails.
 * FakeDevice answers the screen-info queries from records fixed at construction and writes every
 * other call into a DeviceLog held by the test. The log stays readable after the framebuffer that
 * owns the device has been destroyed. open_with captures standard output around Framebuffer::open,
 * so each test can compare the single notice line that open prints. The last two tests use the
 * real system calls on files in a temporary directory.
 */
#include "graphics/Framebuffer.h"

#include "support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vavu {
namespace {

// What the fake device was asked to do, kept outside it because the
// framebuffer owns the device.
struct DeviceLog {
    // One entry per call, in order; map and unmap carry the requested length (for example "unmap
    // 64"), so tests can check sizes as well as order.
    std::vector<std::string> calls;
    // Last record handed to pan; stays all zero when pan was never called.
    fb_var_screeninfo panned{};
};

// Device whose queries return the var and fix records given to its constructor and whose open,
// pan, map, unmap and close calls are logged. The two queries are not logged. map returns the
// start of a test-owned buffer, or nullptr when that buffer pointer is null, which is how tests
// make mapping fail. The buffer's real size, not the length map receives, bounds what present may
// write.
class FakeDevice final : public FramebufferDevice {
  public:
    // memory may be null; the vector is not owned and must outlive the device.
    FakeDevice(DeviceLog& log, fb_var_screeninfo var, fb_fix_screeninfo fix,
               std::vector<std::uint8_t>* memory)
        : m_log(log), m_var(var), m_fix(fix), m_memory(memory) {}
    // The path is logged before the failure check, so a failed open still shows up in the log.
    Result<void> open(const std::string& path) override {
        m_log.calls.push_back("open " + path);
        if (m_fail_open)
            return failure("No such file or directory (os error 2)");
        return {};
    }
    void query_var(fb_var_screeninfo& var) override { var = m_var; }
    void query_fix(fb_fix_screeninfo& fix) override { fix = m_fix; }
    // Keeps the record so a test can check which offsets the framebuffer asked to reset.
    void pan(const fb_var_screeninfo& var) override {
        m_log.calls.push_back("pan");
        m_log.panned = var;
    }
    void* map(size_t length) override {
        m_log.calls.push_back("map " + std::to_string(length));
        // The requested length only goes into the log; the returned pointer does not depend on it.
        return m_memory ? m_memory->data() : nullptr;
    }
    void unmap(void*, size_t length) override {
        m_log.calls.push_back("unmap " + std::to_string(length));
    }
    void close() override { m_log.calls.push_back("close"); }

    // Public so a test can set it after construction but before handing the device to
    // Framebuffer::open.
    bool m_fail_open = false;

  private:
    // Reference into the test's log; the log must outlive the device.
    DeviceLog& m_log;
    fb_var_screeninfo m_var;
    fb_fix_screeninfo m_fix;
    std::vector<std::uint8_t>* m_memory;
};

// Only the visible resolution and the pan offsets are set; every other field stays zero.
fb_var_screeninfo screen(std::uint32_t xres, std::uint32_t yres, std::uint32_t xoff = 0,
                         std::uint32_t yoff = 0) {
    fb_var_screeninfo var{};
    var.xres = xres;
    var.yres = yres;
    var.xoffset = xoff;
    var.yoffset = yoff;
    return var;
}

// line_length is the byte stride of one row and smem_len is the size that gets mapped.
fb_fix_screeninfo fixed(std::uint32_t line_length, std::uint32_t smem_len) {
    fb_fix_screeninfo fix{};
    fix.line_length = line_length;
    fix.smem_len = smem_len;
    return fix;
}

// Pixel i gets i + 1 under an opaque alpha, so each pixel is distinct and non-zero; at 4x3, pixel
// (1, 1) is index 5 and holds 0xFF000006.
Bitmap numbered(std::uint32_t w, std::uint32_t h) {
    Bitmap b(w, h, 0);
    for (size_t i = 0; i < b.pixels.size(); ++i)
        b.pixels[i] = 0xFF000000 | std::uint32_t(i + 1);
    return b;
}

std::uint32_t word_at(const std::vector<std::uint8_t>& memory, size_t offset) {
    std::uint32_t word = 0;
    // memcpy reads an unaligned word in host byte order, matching how present stores each pixel.
    std::memcpy(&word, memory.data() + offset, 4);
    return word;
}

struct Opened {
    Framebuffer fb;
    std::string output;
};

Opened open_with(DeviceLog& log, fb_var_screeninfo var, fb_fix_screeninfo fix,
                 std::vector<std::uint8_t>* memory, FramebufferConfig config = {}) {
    // Capture has to start before open, because open prints its notice while it runs.
    testing::internal::CaptureStdout();
    Framebuffer fb = Framebuffer::open(config, std::make_unique<FakeDevice>(log, var, fix, memory));
    return {std::move(fb), testing::internal::GetCapturedStdout()};
}

// A stride of 16 bytes equals 4 pixels times 4 bytes, so the 12 pixels fill the first 48 bytes in
// one run.
TEST(Framebuffer, ContiguousRowsAreOneBlock) {
    DeviceLog log;
    // 48 bytes of screen plus 8 guard bytes; byte 48 must keep 0xEE.
    std::vector<std::uint8_t> memory(4 * 3 * 4 + 8, 0xEE);
    auto [fb, output] = open_with(log, screen(4, 3), fixed(16, 48), &memory);
    EXPECT_EQ(output, "[Framebuffer] Mapped /dev/fb0: 4x3 stride: 16 bytes\n");
    EXPECT_FALSE(fb.is_simulator());
    fb.present(numbered(4, 3));
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(word_at(memory, i * 4), 0xFF000000 | (i + 1));
    EXPECT_EQ(memory[48], 0xEE);
}

TEST(Framebuffer, PaddedRowsLeavePaddingAlone) {
    DeviceLog log;
    // 16 bytes of pixels and 64 bytes of padding per row.
    const std::uint32_t stride = 4 * 4 + 64;
    std::vector<std::uint8_t> memory(stride * 3, 0xEE);
    auto [fb, output] = open_with(log, screen(4, 3), fixed(stride, stride * 3), &memory);
    EXPECT_EQ(fb.stride(), stride);
    fb.present(numbered(4, 3));
    for (size_t r = 0; r < 3; ++r) {
        for (size_t x = 0; x < 4; ++x)
            EXPECT_EQ(word_at(memory, r * stride + x * 4), 0xFF000000 | (r * 4 + x + 1));
        // Bytes 16 to 79 of each row are padding and must keep their 0xEE.
        for (size_t pad = 16; pad < stride; ++pad)
            EXPECT_EQ(memory[r * stride + pad], 0xEE);
    }
}

TEST(Framebuffer, ShortMappingCopiesOnlyWholeRowsThatFit) {
    DeviceLog log;
    // Room for two padded rows and part of a third; the exact-size vector
    // lets the address sanitizer catch any write past it.
    const std::uint32_t stride = 32;
    // 74 bytes: rows 0 and 1 fit, but row 2 would need bytes 64 to 79, so it is skipped whole.
    std::vector<std::uint8_t> memory(stride * 2 + 10, 0xEE);
    auto [fb, output] =
        open_with(log, screen(4, 3), fixed(stride, std::uint32_t(memory.size())), &memory);
    fb.present(numbered(4, 3));
    // Row 1 starts with pixel index 4, which holds 0xFF000005.
    EXPECT_EQ(word_at(memory, stride), 0xFF000005u);
    EXPECT_EQ(memory[stride * 2], 0xEE);
    // Contiguous layout, one row short.
    DeviceLog log2;
    // Exactly two 16-byte rows; with no padding, row 2 would begin right at the end of the buffer.
    std::vector<std::uint8_t> memory2(16 * 2, 0xEE);
    auto opened = open_with(log2, screen(4, 3), fixed(16, 32), &memory2);
    opened.fb.present(numbered(4, 3));
    // Offset 28 is the last pixel of row 1, index 7, so 0xFF000008.
    EXPECT_EQ(word_at(memory2, 28), 0xFF000008u);
}

// A zero line_length gives width times 4, for example 640 × 4 = 2560. A zero height drops the
// whole resolution to the model default, width included: 640x0 becomes 1280x720 with stride 5120.
// A non-zero line_length such as 2600 is used as given.
TEST(Framebuffer, GeometryAndStrideFallbacks) {
    struct Case {
        fb_var_screeninfo var;
        std::uint32_t line_length;
        DeviceModel model;
        std::uint32_t w, h;
        size_t stride;
    };
    for (const Case& c : {Case{screen(640, 480), 0, DeviceModel::SmartPro, 640, 480, 2560},
                          Case{screen(640, 0), 0, DeviceModel::SmartPro, 1280, 720, 5120},
                          Case{screen(0, 0), 0, DeviceModel::Brick, 1024, 768, 4096},
                          Case{screen(640, 480), 2600, DeviceModel::Brick, 640, 480, 2600}}) {
        DeviceLog log;
        // Sized exactly stride × height, so the mapping always fits.
        std::vector<std::uint8_t> memory(size_t(c.stride) * c.h);
        FramebufferConfig config;
        config.model = c.model;
        auto [fb, output] = open_with(
            log, c.var, fixed(c.line_length, std::uint32_t(memory.size())), &memory, config);
        EXPECT_EQ(fb.width(), c.w);
        EXPECT_EQ(fb.height(), c.h);
        EXPECT_EQ(fb.stride(), c.stride);
    }
}

// pan is called only when an offset is non-zero, and the record it sends keeps the resolution and
// zeroes both offsets.
TEST(Framebuffer, PanResetOnlyWhenOffset) {
    DeviceLog still;
    std::vector<std::uint8_t> memory(64);
    // The returned framebuffer is dropped at once; the log outlives it.
    open_with(still, screen(4, 4), fixed(16, 64), &memory);
    EXPECT_EQ(std::count(still.calls.begin(), still.calls.end(), "pan"), 0);
    DeviceLog moved;
    open_with(moved, screen(4, 4, 0, 4), fixed(16, 64), &memory);
    EXPECT_EQ(std::count(moved.calls.begin(), moved.calls.end(), "pan"), 1);
    EXPECT_EQ(moved.panned.xoffset, 0u);
    EXPECT_EQ(moved.panned.yoffset, 0u);
    EXPECT_EQ(moved.panned.xres, 4u);
}

// Forced simulator mode skips even open. The size comes from the chosen model (1024 wide, stride
// 4096), and present of a full-size bitmap still leaves the log empty.
TEST(Framebuffer, ForcedSimulatorNeverTouchesTheDevice) {
    DeviceLog log;
    FramebufferConfig config;
    config.simulator = SimulatorRequest::Forced;
    config.model = DeviceModel::Brick;
    auto [fb, output] = open_with(log, screen(4, 4), fixed(16, 64), nullptr, config);
    EXPECT_EQ(output,
              "[Framebuffer] Notice: Could not open /dev/fb0 (Forced simulator mode). Initializing "
              "Desktop Simulator mode.\n");
    EXPECT_TRUE(fb.is_simulator());
    EXPECT_EQ(fb.width(), 1024u);
    EXPECT_EQ(fb.stride(), 4096u);
    fb.present(numbered(1024, 768));
    EXPECT_TRUE(log.calls.empty());
}

TEST(Framebuffer, OpenFailureFallsBackWithTheSystemError) {
    DeviceLog log;
    testing::internal::CaptureStdout();
    auto device = std::make_unique<FakeDevice>(log, screen(4, 4), fixed(16, 64), nullptr);
    device->m_fail_open = true;
    // Default config; the fallback then has width 1280.
    Framebuffer fb = Framebuffer::open({}, std::move(device));
    EXPECT_EQ(
        testing::internal::GetCapturedStdout(),
        "[Framebuffer] Notice: Could not open /dev/fb0 (No such file or directory (os error 2)). "
        "Initializing Desktop Simulator mode.\n");
    EXPECT_TRUE(fb.is_simulator());
    EXPECT_EQ(fb.width(), 1280u);
}

// With map returning null, the framebuffer reports simulator mode but keeps the 800x600 it read.
// Its stride is 800 × 4 = 3200 rather than line_length 3328, and the device is closed last. This
// holds for both smem_len values.
TEST(Framebuffer, MapFailureClosesAndKeepsTheReadGeometry) {
    for (std::uint32_t smem_len : {0u, 4096u}) {
        DeviceLog log;
        auto [fb, output] = open_with(log, screen(800, 600), fixed(3328, smem_len), nullptr);
        EXPECT_EQ(output,
                  "[Framebuffer] Warning: mmap /dev/fb0 failed. Running in emulator mode.\n");
        EXPECT_TRUE(fb.is_simulator());
        EXPECT_EQ(fb.width(), 800u);
        EXPECT_EQ(fb.stride(), 3200u);
        EXPECT_EQ(log.calls.back(), "close");
    }
}

// Moving the framebuffer and destroying both objects must unmap the 64 mapped bytes and close the
// device exactly once.
TEST(Framebuffer, ReleaseUnmapsAndCloses) {
    DeviceLog log;
    std::vector<std::uint8_t> memory(64);
    {
        auto opened = open_with(log, screen(4, 4), fixed(16, 64), &memory);
        Framebuffer moved(std::move(opened.fb));
    }
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "unmap 64"), 1);
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "close"), 1);
}

// The real device calls, on paths that exist on every machine.
TEST(SystemFramebuffer, MissingDeviceAndPlainFileFallBack) {
    test::TempDir dir;
    FramebufferConfig config;
    // A path inside the temporary directory that does not exist yet.
    config.device_path = dir.file("fb0");
    testing::internal::CaptureStdout();
    Framebuffer missing = Framebuffer::open(config);
    EXPECT_EQ(
        testing::internal::GetCapturedStdout(),
        "[Framebuffer] Notice: Could not open " + config.device_path +
            " (No such file or directory (os error 2)). Initializing Desktop Simulator mode.\n");
    EXPECT_TRUE(missing.is_simulator());
    EXPECT_FALSE(test::file_exists(config.device_path)); // opening creates nothing
    // A plain file answers no screen-info query: zeroed records, nothing to map.
    test::write_file(config.device_path, std::string(64, '\0'));
    testing::internal::CaptureStdout();
    Framebuffer plain = Framebuffer::open(config);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Framebuffer] Warning: mmap " +
                                                          config.device_path +
                                                          " failed. Running in emulator mode.\n");
    EXPECT_TRUE(plain.is_simulator());
    // Zeroed geometry falls back to the default config's 1280x720.
    EXPECT_EQ(plain.width(), 1280u);
    EXPECT_EQ(plain.height(), 720u);
}

// reset_pan runs pan_reset_command through the shell even in forced simulator mode.
TEST(SystemFramebuffer, ResetPanRunsTheShellAndIgnoresFailure) {
    test::TempDir dir;
    FramebufferConfig config;
    config.simulator = SimulatorRequest::Forced;
    // The redirect and "|| true" keep the command from failing when the file cannot be written.
    config.pan_reset_command = "echo '0,0' > " + dir.file("pan") + " 2>/dev/null || true";
    testing::internal::CaptureStdout();
    Framebuffer fb = Framebuffer::open(config);
    // Discards the notice so it does not mix with later captures.
    testing::internal::GetCapturedStdout();
    fb.reset_pan();
    EXPECT_EQ(test::read_file_or_empty(dir.file("pan")), "0,0\n");
    // A non-zero exit status, which reset_pan must swallow.
    config.pan_reset_command = "exit 3";
    testing::internal::CaptureStdout();
    Framebuffer failing = Framebuffer::open(config);
    testing::internal::GetCapturedStdout();
    failing.reset_pan(); // nothing to report, nothing thrown
}

} // namespace
} // namespace vavu
