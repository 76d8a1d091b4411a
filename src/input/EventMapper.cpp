/*
 * Sends key events to the key table and the two hat axes to edge detectors. Each event sends at
 * most one action through the shared sender.
 */
#include "input/EventMapper.h"

#include "base/Log.h"

#include <string>

namespace vavu {

bool EventMapper::handle(const InputEvent& event) {
    if (event.type == kEventTypeKey)
        return handle_key(event);
    if (event.type != kEventTypeAbsolute)
        return false;
    if (event.code == kAbsHat0Y)
        return handle_hat(m_hat_y, event.value, Action::Up, Action::Down);
    if (event.code == kAbsHat0X)
        return handle_hat(m_hat_x, event.value, Action::Left, Action::Right);
    return false;
}

bool EventMapper::handle_key(const InputEvent& event) {
    // 1 is a press and 2 an auto-repeat; 0, the release, is ignored.
    if (event.value != 1 && event.value != 2)
        return false;
    auto action = key_code_action(event.code);
    if (!action)
        return false;
    log_line("[Input-Device] EV_KEY code: " + std::to_string(event.code) + " value: " +
             std::to_string(event.value) + " -> action: " + std::string(action_name(*action)));
    m_sender.send(*action);
    return true;
}

bool EventMapper::handle_hat(std::int32_t& remembered, std::int32_t value, Action negative,
                             Action positive) {
    if (value == remembered)
        return false;
    // The value is stored before the range check, so returning to 0 re-arms the axis. A flip from
    // -1 to 1 differs from the stored value and fires at once.
    remembered = value;
    if (value != 1 && value != -1)
        return false;
    m_sender.send(value == 1 ? positive : negative);
    return true;
}

} // namespace vavu
