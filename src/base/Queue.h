#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vavu {

// Unbounded multi-producer, single-consumer FIFO. Senders never block and may
// be copied freely; a send after the receiver is gone fails and the caller
// ignores it. The receiver only polls (try_receive), so a stuck producer can
// never stall the main loop.
template <typename T> class Queue {
  public:
    class Sender;
    class Receiver;
    static std::pair<Sender, Receiver> create();

  private:
    struct Shared {
        std::mutex mutex;
        std::deque<T> items;
        bool receiver_alive = true;
    };
};

template <typename T> class Queue<T>::Sender {
  public:
    explicit Sender(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    // Returns false when the receiving end has been dropped.
    bool send(T value) const {
        std::lock_guard lock(m_shared->mutex);
        if (!m_shared->receiver_alive)
            return false;
        m_shared->items.push_back(std::move(value));
        return true;
    }

  private:
    std::shared_ptr<Shared> m_shared;
};

template <typename T> class Queue<T>::Receiver {
  public:
    explicit Receiver(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&&) noexcept = default;
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() {
        if (!m_shared)
            return;
        std::lock_guard lock(m_shared->mutex);
        m_shared->receiver_alive = false;
        m_shared->items.clear();
    }

    // Never waits; empty when nothing is queued.
    std::optional<T> try_receive() {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->items.empty())
            return std::nullopt;
        T value = std::move(m_shared->items.front());
        m_shared->items.pop_front();
        return value;
    }

  private:
    std::shared_ptr<Shared> m_shared;
};

template <typename T>
std::pair<typename Queue<T>::Sender, typename Queue<T>::Receiver> Queue<T>::create() {
    auto shared = std::make_shared<Shared>();
    return {Sender(shared), Receiver(shared)};
}

} // namespace vavu
