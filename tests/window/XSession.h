#pragma once

#include "base/Result.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vavu::test {

using namespace std::chrono_literals;

// A private Xvfb for one test, on a display number no other server on this
// machine listens on (the sandbox shares the network namespace, so X's
// abstract sockets are machine-wide). Stopped by its PID on destruction.
class PrivateXServer {
  public:
    // Fails with the reason when Xvfb is missing or will not start.
    static Result<std::unique_ptr<PrivateXServer>> start();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& display_name() const { return m_display; }

  private:
    PrivateXServer(pid_t pid, std::string display) : m_pid(pid), m_display(std::move(display)) {}

    pid_t m_pid;
    std::string m_display;
};

// Whether the Xvfb program can be found on the search path.
bool xvfb_installed();

// Pixels of a window as 0x00RRGGBB words, row-major.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// A client connection that acts like a user at the desktop: finds a window by
// its title, types real keys into it through the XTEST extension, takes its
// picture and asks it to close as a window manager's close button does.
class XClient {
  public:
    static Result<std::unique_ptr<XClient>> connect(const std::string& display_name);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    // The top-level window titled `title` once it is mapped, polled until
    // `timeout`.
    std::optional<unsigned long> wait_for_window(const std::string& title,
                                                 std::chrono::milliseconds timeout = 20s);
    // Gives `window` the keyboard focus.
    void focus(unsigned long window);
    // Press and release, or only one of them, of the key with this X keysym
    // name ("Down", "Return", "i").
    bool tap(const std::string& keysym_name);
    bool press(const std::string& keysym_name, bool down);
    std::optional<Screenshot> capture(unsigned long window);
    // Resizes `window` as a user dragging its corner would.
    void resize(unsigned long window, int width, int height);
    void request_close(unsigned long window);

  private:
    explicit XClient(void* display) : m_display(display) {}

    void* m_display;
};

} // namespace vavu::test
