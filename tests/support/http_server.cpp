/*
 * Runs a small HTTP server on the loopback interface. One thread accepts connections, and each
 * connection gets a worker that reads one request head, logs it, looks up the canned answer by
 * path and sends it, whole, delayed, cut short or in drips. The answers, the request log and the
 * worker list share one mutex, which is not held while an answer is sent. The waits are short and
 * check the stop flag between them, so the destructor can join the accept thread, which joins the
 * workers.
 */
#include "support/http_server.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using sock_t = SOCKET;
static constexpr sock_t kBad = INVALID_SOCKET;
static void closeSock(sock_t s) { ::closesocket(s); }
static constexpr int kSendFlags = 0;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
using sock_t = int;
static constexpr sock_t kBad = -1;
static void closeSock(sock_t s) { ::close(s); }
// A client that gives up mid-body must not kill the test program.
static constexpr int kSendFlags = MSG_NOSIGNAL;
#endif

namespace vt::test {

namespace {

using Clock = std::chrono::steady_clock;

// Waits up to ms for s to become readable.
bool readable(sock_t s, int ms) {
    // The set is built anew on each call because select overwrites it.
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    // Split into seconds and microseconds: 1500 ms gives 1 and 500000. A select error returns -1
    // and counts as not readable.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    return ::select(static_cast<int>(s) + 1, &set, nullptr, nullptr, &tv) > 0;
}

// True once the peer has closed its end (or the socket broke).
bool peerGone(sock_t s) {
    // An open connection with nothing to read is not readable, so the recv below cannot block on
    // it.
    if (!readable(s, 0)) return false;
    char c;
    // MSG_PEEK leaves the byte in the queue. Zero means the peer closed in order, a negative value
    // an error; waiting data gives 1 and counts as still there.
    int n = static_cast<int>(::recv(s, &c, 1, MSG_PEEK));
    return n <= 0;
}

bool sendAll(sock_t s, const char* p, std::size_t n) {
    while (n > 0) {
        // send may take fewer bytes than offered, hence the loop; the cap of 65536 keeps the
        // length within the int that Winsock expects.
        int chunk = static_cast<int>(std::min<std::size_t>(n, 1 << 16));
        int k = static_cast<int>(::send(s, p, chunk, kSendFlags));
        if (k <= 0) return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

// Sleeps in small steps; false when the server stops or the client leaves first.
bool pause(sock_t s, int ms, const std::atomic<bool>& stop) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (stop.load() || peerGone(s)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 307: return "Temporary Redirect";
        case 404: return "Not Found";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

}  // namespace

// On failure the constructor returns early with port_ still 0, so ok() is false and no thread
// runs. Tests should check ok() before they use base().
HttpServer::HttpServer() {
#ifdef _WIN32
    WSADATA wsa;
    if (::WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return;
#endif
    sock_t s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == kBad) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from outside
    // Port 0 lets the system pick a free one; getsockname below reads back which it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 16) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        closeSock(s);
        return;
    }
    listen_ = static_cast<std::intptr_t>(s);
    port_ = ntohs(addr.sin_port);
    // Started last, because the thread reads listen_ as soon as it runs.
    thread_ = std::thread([this] { loop(); });
}

HttpServer::~HttpServer() {
    // The order matters: the flag ends the loop, the join waits for it and its workers, and only
    // then is the socket closed that the loop was still polling.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_ != -1) closeSock(static_cast<sock_t>(listen_));
#ifdef _WIN32
    ::WSACleanup();
#endif
}

std::string HttpServer::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

void HttpServer::answer(const std::string& path, HttpAnswer a) {
    std::lock_guard<std::mutex> g(mu_);
    // Replaces an earlier answer for the same path. A request already being served keeps the copy
    // it took.
    answers_[path] = std::move(a);
}

void HttpServer::redirect(const std::string& path, const std::string& location, int status) {
    HttpAnswer a;
    a.status = status;
    a.contentType = "text/plain";
    a.headers.push_back({"Location", location});
    answer(path, std::move(a));
}

std::vector<HttpSeen> HttpServer::requests() const {
    std::lock_guard<std::mutex> g(mu_);
    return seen_;
}

HttpSeen HttpServer::last() const {
    std::lock_guard<std::mutex> g(mu_);
    return seen_.empty() ? HttpSeen{} : seen_.back();
}

void HttpServer::loop() {
    sock_t ls = static_cast<sock_t>(listen_);
    while (!stop_.load()) {
        // The 20 ms limit lets the loop see the stop flag even when no client connects.
        if (!readable(ls, 20)) continue;
        sock_t c = ::accept(ls, nullptr, nullptr);
        if (c == kBad) continue;
        // Each connection on its own thread: a client that gave up on a slow
        // answer but keeps its socket open must not hold up the next request.
        std::lock_guard<std::mutex> g(mu_);
        // The handle stays in workers_ until the server stops, even when its connection is long
        // finished. A worker that reaches its own lock in serve waits until this one is released.
        workers_.emplace_back([this, c] {
            serve(static_cast<std::intptr_t>(c));
            closeSock(c);
        });
    }
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> g(mu_);
        // The list is taken out first, since a worker may still need mu_ to finish; joining with
        // the lock held would deadlock. No worker can be added now, as only this loop adds them.
        workers.swap(workers_);
    }
    for (auto& w : workers) w.join();
}

void HttpServer::serve(std::intptr_t fd) {
    sock_t s = static_cast<sock_t>(fd);
    // The head must arrive within 3 s and 64 KiB; a test never sends more.
    std::string head;
    auto deadline = Clock::now() + std::chrono::seconds(3);
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (stop_.load() || Clock::now() > deadline || head.size() > (64u << 10)) return;
        if (!readable(s, 20)) continue;
        int n = static_cast<int>(::recv(s, buf, sizeof buf, 0));
        if (n <= 0) return;
        head.append(buf, static_cast<std::size_t>(n));
    }
    // Cuts off the blank line and any body bytes that came with it; request bodies are not
    // recorded.
    head.resize(head.find("\r\n\r\n"));

    HttpSeen seen;
    seen.rawHead = head;
    std::size_t eol = head.find("\r\n");
    std::string line = head.substr(0, eol);
    // First and last space: "GET /a?b=1 HTTP/1.1" gives method GET and target /a?b=1. With fewer
    // than two spaces the connection closes without an answer.
    std::size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    if (sp1 == std::string::npos || sp2 <= sp1) return;
    seen.method = line.substr(0, sp1);
    seen.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    // pos stands on the line break before a header, so the text starts at pos + 2. A head with no
    // header lines has eol at npos and skips the loop.
    for (std::size_t pos = eol; pos != std::string::npos && pos < head.size();) {
        std::size_t next = head.find("\r\n", pos + 2);
        std::string h = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
        pos = next;
        auto colon = h.find(':');
        if (colon == std::string::npos) continue;
        std::string name = h.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::string value = h.substr(colon + 1);
        // For a value of spaces alone the search gives npos, and the erase then empties it. If a
        // name repeats, the last value wins.
        value.erase(0, value.find_first_not_of(' '));
        seen.headers[name] = value;
    }
    std::string path = seen.target.substr(0, seen.target.find('?'));

    HttpAnswer a;
    {
        std::lock_guard<std::mutex> g(mu_);
        // Logged before any delay or sending, so a client that has its answer, or gave up waiting,
        // finds its request in the log.
        seen_.push_back(seen);
        auto it = answers_.find(path);
        if (it != answers_.end()) {
            a = it->second;
        } else {
            a.status = 404;
            a.contentType = "text/plain";
            a.body = "not found";
        }
    }
    if (a.delayMs > 0 && !pause(s, a.delayMs, stop_)) return;
    std::string out = "HTTP/1.1 " + std::to_string(a.status) + " " + reason(a.status) + "\r\n";
    out += "Content-Type: " + a.contentType + "\r\n";
    // The full size is announced even when cutAfter sends less; that is how a client can tell that
    // the body broke off.
    out += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
    out += "Connection: close\r\n";
    for (const auto& [k, v] : a.headers) out += k + ": " + v + "\r\n";
    out += "\r\n";
    if (!sendAll(s, out.data(), out.size())) return;
    if (a.cutAfter >= 0) {
        sendAll(s, a.body.data(), std::min<std::size_t>(static_cast<std::size_t>(a.cutAfter), a.body.size()));
        return;
    }
    if (a.dripMs <= 0) {
        sendAll(s, a.body.data(), a.body.size());
        return;
    }
    // A body of 40 bytes goes out as 16, 16 and 8, with a pause after each piece, the last one
    // included.
    for (std::size_t i = 0; i < a.body.size(); i += 16) {
        if (!sendAll(s, a.body.data() + i, std::min<std::size_t>(16, a.body.size() - i))) return;
        if (!pause(s, a.dripMs, stop_)) return;
    }
}

}  // namespace vt::test
