#pragma once
// A loopback HTTP/1.1 server for tests: binds 127.0.0.1 on a free port and
// serves canned answers by path, so tests of the
// HTTP clients and the services built on them never leave the machine. It
// runs natively (POSIX sockets) and under Wine (Winsock) alike.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vt::test {

struct HttpAnswer {
    HttpAnswer() = default;
    HttpAnswer(int s, std::string b) : status(s), body(std::move(b)) {}

    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;  // sent as given, e.g. Location
    // Wait before the status line: an answer slower than the client's limit.
    int delayMs = 0;
    // Send the body in pieces with this pause between them (0: all at once),
    // for time limits that must cover the body as well as the headers.
    int dripMs = 0;
    // Announce the whole body but send only this many bytes of it, then close
    // the connection (a download broken off half-way); -1 sends it all.
    long cutAfter = -1;
};

struct HttpSeen {
    std::string method;
    std::string target;                          // path and query as sent
    std::map<std::string, std::string> headers;  // names in lower case
    std::string rawHead;                         // request line and headers as received
};

class HttpServer {
public:
    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool ok() const { return port_ != 0; }
    int port() const { return port_; }
    std::string base() const;  // "http://127.0.0.1:PORT"

    // Answer for a path (the target without its query). Unknown paths get 404.
    void answer(const std::string& path, HttpAnswer a);
    void redirect(const std::string& path, const std::string& location, int status = 302);

    std::vector<HttpSeen> requests() const;
    HttpSeen last() const;  // the latest request, empty when none

private:
    void loop();
    void serve(std::intptr_t fd);

    std::intptr_t listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mu_;
    std::map<std::string, HttpAnswer> answers_;
    std::vector<HttpSeen> seen_;
    std::vector<std::thread> workers_;
    std::thread thread_;
};

}  // namespace vt::test
