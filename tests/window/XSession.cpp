#include "XSession.h"

#include "support/TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vavu::test {

namespace {

// Xlib's default handler ends the process on any protocol error; a window
// that goes away between two requests (the program exiting) must only make
// that request fail.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

Display* display_of(void* handle) {
    return static_cast<Display*>(handle);
}

// Starts Xvfb with the write end of a pipe as its -displayfd: the server
// picks the first display number free in this network namespace (the
// sandbox shares it, so X's abstract sockets are machine-wide) and writes it
// there once it accepts clients. Only our own server can write into our pipe,
// so a test running beside another one never takes the other's display.
pid_t spawn_xvfb(int display_fd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, display_fd, 3);
    // No reset when the last client leaves: between tests nobody may be
    // connected, and a resetting server refuses connections for a while.
    std::vector<std::string> args = {"Xvfb",     "-displayfd", "3", "-nolisten",   "tcp",
                                     "-noreset", "-screen",    "0", "2600x1500x24"};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The display number the server writes, up to its line end; empty when it
// ended first or `timeout` passed.
std::string read_display_number(int fd, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string number;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, int(left.count())) <= 0)
            return {};
        char c = 0;
        if (read(fd, &c, 1) != 1)
            return {};
        if (c == '\n')
            return number;
        number += c;
    }
}

std::string window_title(Display* d, Window window) {
    char* name = nullptr;
    if (!XFetchName(d, window, &name) || !name)
        return {};
    std::string title = name;
    XFree(name);
    return title;
}

bool viewable(Display* d, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(d, window, &attributes) && attributes.map_state == IsViewable;
}

std::optional<Window> find_top_level(Display* d, const std::string& title) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i)
        if (window_title(d, children[i]) == title && viewable(d, children[i]))
            found = children[i];
    if (children)
        XFree(children);
    return found;
}

} // namespace

bool xvfb_installed() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        if (access((dirs.substr(start, end - start) + "/Xvfb").c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

Result<std::unique_ptr<PrivateXServer>> PrivateXServer::start() {
    if (!xvfb_installed())
        return failure("Xvfb is not installed (Debian package xvfb)");
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return failure("no pipe for Xvfb");
    pid_t pid = spawn_xvfb(fds[1]);
    close(fds[1]);
    std::string number = pid < 0 ? std::string() : read_display_number(fds[0], 30s);
    close(fds[0]);
    if (!number.empty())
        return std::unique_ptr<PrivateXServer>(new PrivateXServer(pid, ":" + number));
    if (pid >= 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return failure("Xvfb did not start");
}

PrivateXServer::~PrivateXServer() {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
}

Result<std::unique_ptr<XClient>> XClient::connect(const std::string& display_name) {
    XSetErrorHandler(ignore_x_error);
    Display* d = XOpenDisplay(display_name.c_str());
    if (!d)
        return failure("cannot connect to " + display_name);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
        XCloseDisplay(d);
        return failure("the X server has no XTEST extension");
    }
    return std::unique_ptr<XClient>(new XClient(d));
}

XClient::~XClient() {
    XCloseDisplay(display_of(m_display));
}

std::optional<unsigned long> XClient::wait_for_window(const std::string& title,
                                                      std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto window = find_top_level(display_of(m_display), title))
            return *window;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(50ms);
    }
}

void XClient::focus(unsigned long window) {
    Display* d = display_of(m_display);
    XSetInputFocus(d, window, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
}

bool XClient::press(const std::string& keysym_name, bool down) {
    Display* d = display_of(m_display);
    KeySym keysym = XStringToKeysym(keysym_name.c_str());
    KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(d, keysym);
    if (code == 0)
        return false;
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    XSync(d, False);
    return true;
}

bool XClient::tap(const std::string& keysym_name) {
    return press(keysym_name, true) && press(keysym_name, false);
}

std::optional<Screenshot> XClient::capture(unsigned long window) {
    Display* d = display_of(m_display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, window, &attributes))
        return std::nullopt;
    XImage* image = XGetImage(d, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    Screenshot shot{attributes.width, attributes.height, {}};
    shot.pixels.reserve(size_t(shot.width) * size_t(shot.height));
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            auto channel = [p](unsigned long mask) {
                int shift = __builtin_ctzl(mask);
                return std::uint32_t((p & mask) >> shift);
            };
            shot.pixels.push_back(channel(image->red_mask) << 16 | channel(image->green_mask) << 8 |
                                  channel(image->blue_mask));
        }
    XDestroyImage(image);
    return shot;
}

void XClient::resize(unsigned long window, int width, int height) {
    Display* d = display_of(m_display);
    // To the screen's corner: a picture of a window can only be taken of
    // what lies on the screen.
    XMoveResizeWindow(d, window, 0, 0, unsigned(width), unsigned(height));
    XSync(d, False);
}

void XClient::request_close(unsigned long window) {
    Display* d = display_of(m_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &event);
    XSync(d, False);
}

} // namespace vavu::test
