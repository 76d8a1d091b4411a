#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vavu::test {

// A minimal HTTP/1.1 server on 127.0.0.1 (ephemeral port) serving the files
// of one directory, one request per connection; anything else gets a 404.
// Remembers the requested paths.
class StaticHttpServer {
  public:
    explicit StaticHttpServer(std::string root);
    ~StaticHttpServer();
    StaticHttpServer(const StaticHttpServer&) = delete;
    StaticHttpServer& operator=(const StaticHttpServer&) = delete;

    bool ok() const { return m_listen_fd >= 0; }
    std::string url(const std::string& path) const;
    std::vector<std::string> requests();

  private:
    void serve();
    void answer(int fd);

    std::string m_root;
    int m_listen_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

} // namespace vavu::test
