/*
 * Runs a one-thread HTTP file server for tests on a loopback port chosen by the kernel. The
 * constructor binds port 0, reads the assigned port back with getsockname and then starts serve.
 * serve polls the listening socket every 50 ms so that the destructor's m_stop is noticed, and it
 * answers and closes one connection at a time. answer records each path under m_mutex, so requests
 * can copy the list from the test thread.
 */
#include "StaticHttpServer.h"

#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vavu::test {

namespace {

// Loops because send may write only part of the buffer; MSG_NOSIGNAL turns a closed peer into an
// error return instead of SIGPIPE, and any error simply stops sending.
void send_all(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

// Takes the second space-separated token of the request line and drops any query: "GET /a.ts?x=1
// HTTP/1.1" gives "/a.ts", and a line without a second space gives an empty path.
std::string request_path(const std::string& head) {
    auto start = head.find(' ');
    auto end = start == std::string::npos ? start : head.find(' ', start + 1);
    if (end == std::string::npos)
        return "";
    auto path = head.substr(start + 1, end - start - 1);
    return path.substr(0, path.find('?'));
}

} // namespace

StaticHttpServer::StaticHttpServer(std::string root) : m_root(std::move(root)) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    // The fd is stored only after every step has succeeded, so ok() is false and no thread runs
    // when any step fails.
    m_listen_fd = fd;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

StaticHttpServer::~StaticHttpServer() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen_fd >= 0)
        ::close(m_listen_fd);
}

std::string StaticHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> StaticHttpServer::requests() {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void StaticHttpServer::serve() {
    while (!m_stop) {
        pollfd listening{m_listen_fd, POLLIN, 0};
        if (::poll(&listening, 1, 50) <= 0)
            continue;
        int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        answer(fd);
        ::close(fd);
    }
}

void StaticHttpServer::answer(int fd) {
    std::string head;
    char buffer[4096];
    // Reads until the blank line that ends the headers; two seconds of silence or a closed
    // connection drops the request without recording it.
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 2000) <= 0)
            return;
        auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, static_cast<size_t>(n));
    }
    auto path = request_path(head);
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(path);
    }
    std::string body;
    // A bare "/" or any path containing ".." gets a 404 without touching the disk, as does a file
    // that cannot be read; the 404 is sent with an empty body.
    bool found =
        path.size() > 1 && path.find("..") == std::string::npos && read_file(m_root + path, body);
    std::string status = found ? "200 OK" : "404 Not Found";
    send_all(fd, "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body);
}

} // namespace vavu::test
