#pragma once

#include "base/Result.h"

#include <cstddef>
#include <linux/fb.h>
#include <memory>
#include <string>

namespace vavu {

// The handful of system calls the framebuffer needs, behind one seam so that
// tests can stand in a fake device (screen info, a memory block as mapping).
class FramebufferDevice {
  public:
    virtual ~FramebufferDevice() = default;
    // Opens the device read-write, synchronous; the error text on failure.
    virtual Result<void> open(const std::string& path) = 0;
    // FBIOGET_VSCREENINFO / FBIOGET_FSCREENINFO; a failed query leaves the
    // record as it was.
    virtual void query_var(fb_var_screeninfo& var) = 0;
    virtual void query_fix(fb_fix_screeninfo& fix) = 0;
    // FBIOPAN_DISPLAY; the outcome does not matter to anyone.
    virtual void pan(const fb_var_screeninfo& var) = 0;
    // Shared read-write mapping at offset 0; nullptr on failure.
    virtual void* map(size_t length) = 0;
    virtual void unmap(void* address, size_t length) = 0;
    virtual void close() = 0;
};

// The real device through open/ioctl/mmap.
std::unique_ptr<FramebufferDevice> make_system_framebuffer_device();

} // namespace vavu
