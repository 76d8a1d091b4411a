#include "XSession.h"

#include "support/TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vavu::test {

namespace {

constexpr int kFirstDisplay = 90;
constexpr int kLastDisplay = 140;

// Xlib's default handler ends the process on any protocol error; a window
// that goes away between two requests (the program exiting) must only make
// that request fail.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

Display* display_of(void* handle) {
    return static_cast<Display*>(handle);
}

// Any socket, abstract or on disk, of display `n` in this network namespace.
bool display_taken(int n) {
    std::string sockets = read_file_or_empty("/proc/net/unix");
    std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
    for (size_t at = sockets.find(name); at != std::string::npos; at = sockets.find(name, at + 1)) {
        size_t end = at + name.size();
        if (end == sockets.size() || sockets[end] == '\n')
            return true;
    }
    return file_exists("/tmp/.X" + std::to_string(n) + "-lock");
}

pid_t spawn_xvfb(const std::string& display) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // No reset when the last client leaves: the readiness probe is one.
    std::vector<std::string> args = {"Xvfb",     display,   "-nolisten", "tcp",
                                     "-noreset", "-screen", "0",         "1600x1000x24"};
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

// Polls until the server accepts a connection; false when it died first or
// `timeout` passed.
bool wait_until_ready(pid_t pid, const std::string& display, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return false;
        if (Display* d = XOpenDisplay(display.c_str())) {
            XCloseDisplay(d);
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return false;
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
    for (int n = kFirstDisplay; n <= kLastDisplay; ++n) {
        if (display_taken(n))
            continue;
        std::string display = ":" + std::to_string(n);
        pid_t pid = spawn_xvfb(display);
        if (pid < 0)
            return failure("Xvfb could not be started");
        if (wait_until_ready(pid, display, 20s))
            return std::unique_ptr<PrivateXServer>(new PrivateXServer(pid, display));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return failure("no free display number for Xvfb");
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
