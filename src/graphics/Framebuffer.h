#pragma once

#include "graphics/Bitmap.h"
#include "graphics/FramebufferConfig.h"
#include "graphics/FramebufferDevice.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vavu {

// The memory-mapped display, or the Desktop Simulator when there is none.
// Which of the two is fixed when `open` returns; the simulator accepts every
// call and shows nothing. Main thread only.
class Framebuffer {
  public:
    // Never fails: every problem is logged and leads to simulator mode.
    static Framebuffer open(const FramebufferConfig& config);
    // The same through a given device (tests).
    static Framebuffer open(const FramebufferConfig& config,
                            std::unique_ptr<FramebufferDevice> device);

    Framebuffer(Framebuffer&& other) noexcept;
    Framebuffer& operator=(Framebuffer&&) = delete;
    Framebuffer(const Framebuffer&) = delete;
    ~Framebuffer();

    // Copies the back buffer into the mapping: one block when the rows are
    // contiguous, row by row otherwise. Copies only what both the buffer and
    // the mapping hold, so a short mapping or a mismatched buffer never leads
    // to a write past either. No-op in simulator mode.
    void present(const Bitmap& back_buffer);
    // Puts the display's pan offset back to 0,0 after an outside player may
    // have moved it. Outcome ignored.
    void reset_pan();

    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }
    size_t stride() const { return m_stride; }
    bool is_simulator() const { return m_map == nullptr; }

  private:
    Framebuffer(std::uint32_t width, std::uint32_t height, std::string pan_reset_command);

    std::uint32_t m_width;
    std::uint32_t m_height;
    size_t m_stride;
    std::string m_pan_reset_command;
    std::unique_ptr<FramebufferDevice> m_device;
    std::uint8_t* m_map = nullptr;
    size_t m_map_len = 0;
};

} // namespace vavu
