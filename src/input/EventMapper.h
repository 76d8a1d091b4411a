#pragma once

#include "input/Action.h"
#include "input/InputEvent.h"

#include <cstdint>

namespace vavu {

// Turns device events into actions. Keys act on press and auto-repeat (each
// logged); the d-pad hat is edge-triggered: a held direction gives one action
// and must return to 0 (or flip) before the next. The hat state is shared by
// every device the reader polls.
class EventMapper {
  public:
    explicit EventMapper(ActionSender sender) : m_sender(std::move(sender)) {}

    // Maps one event and sends its action, if any. Returns whether an action
    // was sent (a failed send counts: the receiver being gone is ignored).
    bool handle(const InputEvent& event);

  private:
    bool handle_key(const InputEvent& event);
    bool handle_hat(std::int32_t& remembered, std::int32_t value, Action negative, Action positive);

    ActionSender m_sender;
    std::int32_t m_hat_x = 0;
    std::int32_t m_hat_y = 0;
};

} // namespace vavu
