#pragma once

#include "input/Action.h"
#include "input/EventMapper.h"
#include "input/InputDefaults.h"

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace vavu {

// Where the button devices live and how long an idle pass waits.
struct EventDeviceConfig {
    std::string path_prefix = kEventDevicePrefix; // followed by the number
    int first_number = kFirstEventDevice;
    int last_number = kLastEventDevice; // devices above it are never read
    std::chrono::milliseconds idle_sleep = kEventIdleSleep;
};

// Polls the input event devices found once at construction. Descriptors are
// kept for the object's lifetime; read errors never drop a device.
class EventDeviceReader {
  public:
    EventDeviceReader(ActionSender sender, const EventDeviceConfig& config);
    ~EventDeviceReader();
    EventDeviceReader(const EventDeviceReader&) = delete;
    EventDeviceReader& operator=(const EventDeviceReader&) = delete;

    // Whether at least one device could be opened.
    bool has_devices() const { return !m_fds.empty(); }

    // One read of up to 16 events from each device in order. Returns whether
    // any device delivered at least one whole event; a trailing partial event
    // is dropped.
    bool poll_once();

  private:
    void open_devices(const EventDeviceConfig& config);

    std::vector<int> m_fds;
    EventMapper m_mapper;
    std::array<unsigned char, 16 * kInputEventSize> m_buffer{};
};

// Thread body: opens the devices (logging each), then polls forever, sleeping
// `idle_sleep` after a pass without events. Returns only when no device could
// be opened (after logging it).
void run_event_device_reader(ActionSender sender, const EventDeviceConfig& config = {});

} // namespace vavu
