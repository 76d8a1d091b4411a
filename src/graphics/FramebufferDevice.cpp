/*
 * The real FramebufferDevice: thin wrappers over POSIX open, ioctl, mmap and munmap on one
 * descriptor, where -1 means closed. ioctl results are discarded, so a failed query leaves its
 * record untouched. close can be called repeatedly, and the destructor calls it.
 */
#include "graphics/FramebufferDevice.h"

#include "base/SystemError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace vavu {
namespace {

class SystemFramebufferDevice final : public FramebufferDevice {
  public:
    ~SystemFramebufferDevice() override { close(); }

    Result<void> open(const std::string& path) override {
        // O_CLOEXEC keeps the descriptor out of child processes such as the shell started by
        // reset_pan.
        m_fd = ::open(path.c_str(), O_RDWR | O_SYNC | O_CLOEXEC);
        if (m_fd < 0) {
            // errno is saved at once, before another call can change it.
            const int error = errno;
            return failure(os_error_text(error));
        }
        return {};
    }

    void query_var(fb_var_screeninfo& var) override { ::ioctl(m_fd, FBIOGET_VSCREENINFO, &var); }
    void query_fix(fb_fix_screeninfo& fix) override { ::ioctl(m_fd, FBIOGET_FSCREENINFO, &fix); }
    void pan(const fb_var_screeninfo& var) override { ::ioctl(m_fd, FBIOPAN_DISPLAY, &var); }

    void* map(size_t length) override {
        void* address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        // MAP_FAILED becomes nullptr, the failure value the interface promises.
        return address == MAP_FAILED ? nullptr : address;
    }

    void unmap(void* address, size_t length) override { ::munmap(address, length); }

    void close() override {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

  private:
    int m_fd = -1;
};

} // namespace

std::unique_ptr<FramebufferDevice> make_system_framebuffer_device() {
    return std::make_unique<SystemFramebufferDevice>();
}

} // namespace vavu
