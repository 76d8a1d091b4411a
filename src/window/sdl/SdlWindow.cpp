#include "base/Log.h"
#include "base/Result.h"
#include "window/DesktopWindow.h"
#include "window/FrameFit.h"
#include "window/sdl/WindowKeys.h"

#include <SDL.h>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace vavu {

namespace {

// The video drivers of the display servers the environment names, so that a
// display that cannot be reached never makes SDL try a console driver or a
// display server that is not there (which would only add noise to the log).
std::string desktop_video_drivers() {
    std::string drivers;
    for (auto [variable, driver] : {std::pair{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        if (!drivers.empty())
            drivers += ',';
        drivers += driver;
    }
    return drivers;
}

// Set before SDL starts. SDL_VIDEODRIVER still overrides the drivers. SDL
// must not take over SIGINT and SIGTERM (Ctrl-C in the terminal ends the
// program as it always did), must not keep a desktop's screen saver away,
// and should let the desktop compositor be.
void set_hints() {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, desktop_video_drivers().c_str(),
                            SDL_HINT_DEFAULT);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
}

// Whether `renderer` is OpenGL drawn by the CPU (Mesa's llvmpipe and
// softpipe: no GPU, as in virtual machines, remote X or Xvfb). There SDL's
// own software path shows the same picture for a third of the CPU.
bool gl_on_cpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        std::string_view(info.name).find("opengl") == std::string_view::npos)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
    if (!name)
        return false;
    std::string_view text(reinterpret_cast<const char*>(name));
    for (std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer"})
        if (text.find(cpu) != std::string_view::npos)
            return true;
    return false;
}

class SdlWindow final : public DesktopWindow {
  public:
    SdlWindow(const WindowConfig& config, ActionSender sender)
        : m_config(config), m_sender(std::move(sender)) {}
    ~SdlWindow() override;

    // The error text of the first step that fails.
    Result<void> open();
    void present(const Bitmap& frame) override;
    void pump_events() override;
    std::string renderer_name() const;

  private:
    Result<void> create_renderer();
    void pump();
    void handle_window_event(const SDL_WindowEvent& event);
    void draw();

    WindowConfig m_config;
    ActionSender m_sender;
    bool m_sdl_started = false;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    SDL_ScaleMode m_scale_mode = SDL_ScaleModeNearest;
    bool m_has_frame = false;
    bool m_stale = false;
};

SdlWindow::~SdlWindow() {
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
    if (m_sdl_started)
        SDL_Quit();
}

Result<void> SdlWindow::open() {
    set_hints();
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return failure(SDL_GetError());
    m_sdl_started = true;
    const int width = int(m_config.width);
    const int height = int(m_config.height);
    m_window = SDL_CreateWindow(m_config.title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_RESIZABLE);
    if (!m_window)
        return failure(SDL_GetError());
    SDL_SetWindowMinimumSize(m_window, width / 4, height / 4);
    if (auto created = create_renderer(); !created)
        return created;
    // The back buffer's words are 0xAARRGGBB in native order, which is what
    // SDL calls ARGB8888: frames go in without conversion.
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  width, height);
    if (!m_texture)
        return failure(SDL_GetError());
    SDL_SetTextureScaleMode(m_texture, m_scale_mode);
    // Keys are read as keys; text input would only start an input method.
    SDL_StopTextInput();
    return {};
}

Result<void> SdlWindow::create_renderer() {
    // No vsync: the main loop paces the frames, and presenting must never
    // hold it up.
    m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (!m_renderer)
        return failure(SDL_GetError());
    // A renderer the user chose stays; otherwise GL without a GPU makes way
    // for the software path, straight onto the window (no GL underneath).
    if (SDL_getenv("SDL_RENDER_DRIVER") || !gl_on_cpu(m_renderer))
        return {};
    SDL_DestroyRenderer(m_renderer);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer)
        return failure(SDL_GetError());
    return {};
}

void SdlWindow::present(const Bitmap& frame) {
    if (frame.width == m_config.width && frame.height == m_config.height) {
        SDL_UpdateTexture(m_texture, nullptr, frame.pixels.data(), int(frame.width * 4));
        m_has_frame = true;
    }
    pump();
    draw();
}

void SdlWindow::pump_events() {
    pump();
    if (m_stale)
        draw();
}

void SdlWindow::pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN) {
            // Held keys repeat at the desktop's rate, as held buttons do at
            // the kernel's on the device.
            if (auto action = window_key_action(event.key.keysym.sym, event.key.keysym.mod))
                (void)m_sender.send(*action);
        } else if (event.type == SDL_WINDOWEVENT) {
            handle_window_event(event.window);
        }
    }
}

void SdlWindow::handle_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        // Closing the window is the Menu button: it leaves at once when
        // nothing plays and asks first when something does.
        (void)m_sender.send(Action::Exit);
        return;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        m_stale = true;
        return;
    default:
        return;
    }
}

void SdlWindow::draw() {
    m_stale = false;
    int output_width = 0;
    int output_height = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &output_width, &output_height) != 0 ||
        output_width <= 0 || output_height <= 0)
        return;
    const FrameFit fit =
        fit_frame(output_width, output_height, int(m_config.width), int(m_config.height));
    const SDL_ScaleMode mode = fit.integer_scale ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    if (mode != m_scale_mode && SDL_SetTextureScaleMode(m_texture, mode) == 0)
        m_scale_mode = mode;
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    if (m_has_frame) {
        const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
        SDL_RenderCopy(m_renderer, m_texture, nullptr, &target);
    }
    SDL_RenderPresent(m_renderer);
}

std::string SdlWindow::renderer_name() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(m_renderer, &info) != 0 || !info.name)
        return "unknown";
    return info.name;
}

} // namespace

std::unique_ptr<DesktopWindow> open_desktop_window(const WindowConfig& config,
                                                   ActionSender sender) {
    if (!desktop_display_available())
        return nullptr;
    auto window = std::make_unique<SdlWindow>(config, std::move(sender));
    if (auto opened = window->open(); !opened) {
        log_line("[Window] Notice: Could not open the desktop window (" + opened.error() +
                 "). Continuing without it.");
        return nullptr;
    }
    log_line("[Window] Showing the screen in a " + std::to_string(config.width) + "x" +
             std::to_string(config.height) +
             " desktop window (SDL renderer: " + window->renderer_name() + ").");
    return window;
}

} // namespace vavu
