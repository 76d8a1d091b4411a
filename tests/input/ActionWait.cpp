/*
 * Polling helpers for tests that read actions from an ActionReceiver, plus a builder for raw
 * input-device records.
 */
#include "ActionWait.h"

#include <cstring>
#include <thread>

namespace vavu::test {

std::vector<Action> wait_for_actions(ActionReceiver& receiver, std::size_t count,
                                     std::chrono::milliseconds timeout) {
    std::vector<Action> got;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // Polls every 2 ms instead of blocking, and returns fewer than count actions when the deadline
    // comes first.
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        if (auto action = receiver.try_receive())
            got.push_back(*action);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got;
}

std::vector<Action> drain_after(ActionReceiver& receiver, std::chrono::milliseconds grace) {
    // Sleeps through the whole grace period first, then takes only what is already queued.
    std::this_thread::sleep_for(grace);
    std::vector<Action> got;
    while (auto action = receiver.try_receive())
        got.push_back(*action);
    return got;
}

std::string input_record(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    // Bytes 0-15 stay zero as the time stamp; type, code and value go at offsets 16, 18 and 20 in
    // host byte order.
    std::string record(24, '\0');
    std::memcpy(record.data() + 16, &type, 2);
    std::memcpy(record.data() + 18, &code, 2);
    std::memcpy(record.data() + 20, &value, 4);
    return record;
}

} // namespace vavu::test
