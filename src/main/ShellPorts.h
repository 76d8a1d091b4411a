#pragma once

#include "base/PlayerStatus.h"
#include "catalog/Channel.h"
#include "graphics/FrameInputs.h"
#include "ota/PackageSignature.h"
#include "ota/UpdateEvent.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vavu {

// What the shell needs from the rest of the program. The real program wires
// these to the player, the display and the update workers; tests wire fakes,
// so the action table and the full-screen loop run without devices.

class PlaybackPort {
  public:
    virtual ~PlaybackPort() = default;
    virtual void start_stream(const Channel& channel) = 0;
    virtual void stop_playback() = 0;
    virtual PlayerStatus query_status() = 0;
    // The per-frame query: fills a status the caller keeps from frame to frame.
    virtual void query_status_into(PlayerStatus& out) { out = query_status(); }
    virtual std::optional<std::chrono::steady_clock::time_point> stream_start_time() = 0;
    virtual int volume() = 0;
    virtual void change_volume(int delta) = 0;
};

class DisplayPort {
  public:
    virtual ~DisplayPort() = default;
    // Renders the guide (or its overlays) and presents it.
    virtual void draw_frame(const FrameInputs& inputs) = 0;
    // Renders the full-screen connecting page and presents it.
    virtual void draw_connecting_page(std::string_view channel_name,
                                      std::uint32_t pass_counter) = 0;
    virtual void reset_pan() = 0;
    // Called on each full-screen pass that draws nothing because the screen
    // is lent to the stream engine; a desktop window still hears its keys.
    virtual void idle() {}
};

class WorkerPort {
  public:
    virtual ~WorkerPort() = default;
    // Each returns false, starting nothing, while a worker of the same kind
    // is still running: two of a kind would write the same files.
    virtual bool start_update_check(UpdateEventSender sender, std::string catalog_path) = 0;
    virtual bool start_update_install(std::string download_url, PackageSignature signature) = 0;
};

class SystemPort {
  public:
    using Clock = std::chrono::steady_clock;
    virtual ~SystemPort() = default;
    virtual Clock::time_point now() = 0;
    virtual void sleep_for(std::chrono::nanoseconds duration) = 0;
    // Whether the stream engine's "video is on screen" marker exists.
    virtual bool stream_marker_exists() = 0;
    // Ends the process with `status` (stdout flushed). Fakes record it and
    // return; the shell returns straight after calling it.
    virtual void exit_process(int status) = 0;
};

struct ShellPorts {
    PlaybackPort& playback;
    DisplayPort& display;
    WorkerPort& workers;
    SystemPort& system;
};

} // namespace vavu
