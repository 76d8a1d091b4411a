/*
 * Opens the display through a FramebufferDevice, maps its memory and copies finished back buffers
 * into it. open goes in a fixed order: forced-simulator check, device open, screen queries (which
 * also undo any pan offset), resolution choice, mapping of smem_len bytes, and stride from
 * line_length. Only after all of these succeed does it move the device into the Framebuffer. Any
 * failure returns a Framebuffer without a mapping, which is simulator mode, sized from the device
 * model. present clips each copy to what both the back buffer and the mapping hold.
 */
#include "graphics/Framebuffer.h"

#include "base/Log.h"
#include "base/Process.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vavu {
namespace {

struct Geometry {
    std::uint32_t width;
    std::uint32_t height;
};

Geometry default_geometry(DeviceModel model) {
    // Fallback size when no device reports one.
    return model == DeviceModel::Brick ? Geometry{1024, 768} : Geometry{1280, 720};
}

void log_simulator_notice(const std::string& path, const std::string& reason) {
    log_line("[Framebuffer] Notice: Could not open " + path + " (" + reason +
             "). Initializing Desktop Simulator mode.");
}

struct ScreenInfo {
    fb_var_screeninfo var{};
    fb_fix_screeninfo fix{};
};

// Both queries (a failed one leaves its record zeroed), then undoes any pan
// offset another program left behind, e.g. a double-buffering player.
ScreenInfo query_screen(FramebufferDevice& device) {
    ScreenInfo info;
    device.query_var(info.var);
    device.query_fix(info.fix);
    // Pans only when an offset is non-zero, so an already-reset display sees no extra ioctl.
    if (info.var.xoffset != 0 || info.var.yoffset != 0) {
        info.var.xoffset = 0;
        info.var.yoffset = 0;
        device.pan(info.var);
    }
    return info;
}

} // namespace

// Four bytes per 0xAARRGGBB pixel until the device reports its own line length.
Framebuffer::Framebuffer(std::uint32_t width, std::uint32_t height, std::string pan_reset_command)
    : m_width(width), m_height(height), m_stride(size_t(width) * 4),
      m_pan_reset_command(std::move(pan_reset_command)) {}

// The source's mapping pointer and length are zeroed, and its device moves out, so the moved-from
// destructor neither unmaps nor closes.
Framebuffer::Framebuffer(Framebuffer&& other) noexcept
    : m_width(other.m_width), m_height(other.m_height), m_stride(other.m_stride),
      m_pan_reset_command(std::move(other.m_pan_reset_command)),
      m_device(std::move(other.m_device)), m_map(std::exchange(other.m_map, nullptr)),
      m_map_len(std::exchange(other.m_map_len, 0)) {}

Framebuffer::~Framebuffer() {
    // Unmapped before the descriptor is closed.
    if (m_map && m_map_len != 0)
        m_device->unmap(m_map, m_map_len);
    if (m_device)
        m_device->close();
}

Framebuffer Framebuffer::open(const FramebufferConfig& config) {
    return open(config, make_system_framebuffer_device());
}

Framebuffer Framebuffer::open(const FramebufferConfig& config,
                              std::unique_ptr<FramebufferDevice> device) {
    const Geometry fallback = default_geometry(config.model);
    Framebuffer fb(fallback.width, fallback.height, config.pan_reset_command);
    if (config.simulator == SimulatorRequest::Forced) {
        log_simulator_notice(config.device_path, "Forced simulator mode");
        return fb;
    }
    if (auto opened = device->open(config.device_path); !opened) {
        log_simulator_notice(config.device_path, opened.error());
        return fb;
    }
    const ScreenInfo info = query_screen(*device);
    // A failed or empty variable-info query leaves the fallback size in place.
    if (info.var.xres != 0 && info.var.yres != 0) {
        fb.m_width = info.var.xres;
        fb.m_height = info.var.yres;
    }
    // Recomputed for the chosen width, then replaced by line_length when the driver gives one.
    fb.m_stride = size_t(fb.m_width) * 4;
    const fb_fix_screeninfo& fix = info.fix;
    // A zero smem_len is treated like a failed map.
    void* map = fix.smem_len != 0 ? device->map(fix.smem_len) : nullptr;
    if (map == nullptr) {
        log_line("[Framebuffer] Warning: mmap " + config.device_path +
                 " failed. Running in emulator mode.");
        // The device is not kept and is destroyed when this function returns.
        device->close();
        return fb;
    }
    if (fix.line_length != 0)
        fb.m_stride = fix.line_length;
    // Only this path keeps the device, so a simulator Framebuffer never has one.
    fb.m_device = std::move(device);
    fb.m_map = static_cast<std::uint8_t*>(map);
    fb.m_map_len = fix.smem_len;
    log_line("[Framebuffer] Mapped " + config.device_path + ": " + std::to_string(fb.m_width) +
             "x" + std::to_string(fb.m_height) + " stride: " + std::to_string(fb.m_stride) +
             " bytes");
    return fb;
}

void Framebuffer::present(const Bitmap& back_buffer) {
    if (!m_map)
        return;
    // The narrower of the two widths, in bytes.
    const size_t row_bytes = size_t(std::min(m_width, back_buffer.width)) * 4;
    const size_t source_stride = size_t(back_buffer.width) * 4;
    if (row_bytes == 0)
        return;
    // Rows that lie wholly inside the mapping; a device reporting a mapping
    // shorter than height × stride gets the rows that fit and no more.
    const size_t rows_in_map = m_map_len < row_bytes ? 0 : (m_map_len - row_bytes) / m_stride + 1;
    const size_t rows = std::min({size_t(m_height), size_t(back_buffer.height), rows_in_map});
    const auto* source = reinterpret_cast<const std::uint8_t*>(back_buffer.pixels.data());
    // When neither side has padding, the rows are contiguous on both sides and one copy covers
    // them all.
    if (row_bytes == m_stride && row_bytes == source_stride) {
        std::memcpy(m_map, source, rows * row_bytes);
        return;
    }
    for (size_t r = 0; r < rows; ++r)
        std::memcpy(m_map + r * m_stride, source + r * source_stride, row_bytes);
}

// Runs the configured command through the shell; its result is discarded.
void Framebuffer::reset_pan() {
    (void)run_quiet({"sh", "-c", m_pan_reset_command});
}

} // namespace vavu
