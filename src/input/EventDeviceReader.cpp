/*
 * Opens the numbered event devices once, non-blocking, then repeatedly drains each one into a
 * fixed buffer. Each whole record is decoded and passed to one shared EventMapper.
 */
#include "input/EventDeviceReader.h"

#include "base/Log.h"

#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace vavu {

EventDeviceReader::EventDeviceReader(ActionSender sender, const EventDeviceConfig& config)
    : m_mapper(std::move(sender)) {
    open_devices(config);
}

EventDeviceReader::~EventDeviceReader() {
    for (int fd : m_fds)
        ::close(fd);
}

void EventDeviceReader::open_devices(const EventDeviceConfig& config) {
    for (int n = config.first_number; n <= config.last_number; ++n) {
        std::string path = config.path_prefix + std::to_string(n);
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // A number that cannot be opened is skipped silently, so gaps in the range are fine.
        if (fd < 0)
            continue;
        log_line("[Input] Opened input device: " + path);
        m_fds.push_back(fd);
    }
}

bool EventDeviceReader::poll_once() {
    bool delivered = false;
    for (int fd : m_fds) {
        ssize_t got = ::read(fd, m_buffer.data(), m_buffer.size());
        // Covers -1 (no data on the non-blocking descriptor, or an error), 0 and a short read; in
        // every case the device stays in the list.
        if (got < static_cast<ssize_t>(kInputEventSize))
            continue;
        delivered = true;
        // For example, got = 50 gives 2 events, and the 2 leftover bytes are dropped.
        size_t events = static_cast<size_t>(got) / kInputEventSize;
        for (size_t i = 0; i < events; ++i)
            m_mapper.handle(decode_input_event(m_buffer.data() + i * kInputEventSize));
    }
    return delivered;
}

void run_event_device_reader(ActionSender sender, const EventDeviceConfig& config) {
    EventDeviceReader reader(std::move(sender), config);
    if (!reader.has_devices()) {
        log_line("[Input] No /dev/input/event* devices found.");
        return;
    }
    for (;;)
        if (!reader.poll_once())
            std::this_thread::sleep_for(config.idle_sleep);
}

} // namespace vavu
