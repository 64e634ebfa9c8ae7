#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/http.h"
#include "platform/http_check.h"
#include "platform/system_error.h"
#include "platform/wide.h"

namespace vt {

namespace {

using Clock = std::chrono::steady_clock;

struct Handle {
    HINTERNET h = nullptr;
    ~Handle() {
        if (h) WinHttpCloseHandle(h);
    }
};

// WinHTTP's own error texts live in winhttp.dll, not in the system table.
std::string winhttpErrorText(DWORD code) {
    wchar_t* buf = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string s;
    if (n && buf) {
        s = narrow(std::wstring(buf, n));
        LocalFree(buf);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
    }
    if (s.empty()) s = "WinHTTP " + std::to_string(code);
    std::string_view polish;
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT: polish = "Przekroczony czas oczekiwania"; break;
        case ERROR_WINHTTP_CANNOT_CONNECT: polish = "Nie można połączyć z serwerem"; break;
        case ERROR_WINHTTP_NAME_NOT_RESOLVED: polish = "Nieznana nazwa serwera"; break;
        case ERROR_WINHTTP_CONNECTION_ERROR: polish = "Połączenie przerwane"; break;
        case ERROR_WINHTTP_SECURE_FAILURE: polish = "Błąd bezpiecznego połączenia"; break;
        case ERROR_WINHTTP_REDIRECT_FAILED: polish = "Nieudane przekierowanie"; break;
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: polish = "Nieprawidłowa odpowiedź serwera"; break;
        default:
            // Codes outside WinHTTP's own range are the system's.
            if (code < 12000 || code > 12200) return systemErrorText(static_cast<int>(code));
            polish = "Błąd połączenia";
    }
    return withSystemText(polish, s);
}

// One exchange, shared between the caller and the thread that performs it.
// The caller may give up at the deadline and leave; whoever is last frees it.
struct Exchange {
    HttpRequest req;
    Clock::time_point deadline;
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    bool cancelled = false;
    HINTERNET request = nullptr;  // guarded by mu once the thread has started
    Result<HttpResponse> result = fail("");

    int remaining() const {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return ms < 1 ? 1 : static_cast<int>(ms);
    }
};

Error timeoutError(const std::string& url) {
    return Error{"HTTP GET " + url + ": " + winhttpErrorText(ERROR_WINHTTP_TIMEOUT), kHttpTimeout};
}

Result<HttpResponse> perform(Exchange& x) {
    const HttpRequest& req = x.req;
    auto failed = [&](const char* step) {
        DWORD e = GetLastError();
        return fail("HTTP GET " + req.url + " (" + step + "): " + winhttpErrorText(e),
                    e == ERROR_WINHTTP_TIMEOUT ? kHttpTimeout : 0);
    };

    std::wstring url = wide(req.url);
    URL_COMPONENTS uc{};
    uc.dwStructSize = sizeof uc;
    uc.dwSchemeLength = static_cast<DWORD>(-1);
    uc.dwHostNameLength = static_cast<DWORD>(-1);
    uc.dwUrlPathLength = static_cast<DWORD>(-1);
    uc.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &uc)) return failed("adres");
    std::wstring host(uc.lpszHostName, uc.dwHostNameLength);
    std::wstring path(uc.lpszUrlPath, uc.dwUrlPathLength);
    if (uc.lpszExtraInfo) path.append(uc.lpszExtraInfo, uc.dwExtraInfoLength);
    if (path.empty()) path = L"/";
    bool secure = uc.nScheme == INTERNET_SCHEME_HTTPS;

    Handle session{WinHttpOpen(wide(req.userAgent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0)};
    if (!session.h) return failed("sesja");
    int t = x.remaining();
    WinHttpSetTimeouts(session.h, t, t, t, t);
    Handle connect{WinHttpConnect(session.h, host.c_str(), uc.nPort, 0)};
    if (!connect.h) return failed("połączenie");
    HINTERNET rq = WinHttpOpenRequest(connect.h, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0);
    if (!rq) return failed("żądanie");
    {
        std::lock_guard<std::mutex> g(x.mu);
        x.request = rq;
    }
    // The request handle is closed here unless the caller already closed it
    // to cancel a blocking call.
    struct CloseRequest {
        Exchange& x;
        ~CloseRequest() {
            std::lock_guard<std::mutex> g(x.mu);
            if (x.request) WinHttpCloseHandle(x.request);
            x.request = nullptr;
        }
    } closeRequest{x};

    DWORD noCookies = WINHTTP_DISABLE_COOKIES;
    WinHttpSetOption(rq, WINHTTP_OPTION_DISABLE_FEATURE, &noCookies, sizeof noCookies);
    for (const auto& [k, v] : req.headers) {
        std::wstring line = wide(k + ": " + v);
        if (!WinHttpAddRequestHeaders(rq, line.c_str(), static_cast<DWORD>(line.size()), WINHTTP_ADDREQ_FLAG_ADD))
            return failed("nagłówek");
    }
    t = x.remaining();
    WinHttpSetTimeouts(rq, t, t, t, t);
    if (!WinHttpSendRequest(rq, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        return failed("wysyłanie");
    if (!WinHttpReceiveResponse(rq, nullptr)) return failed("odpowiedź");

    HttpResponse resp;
    DWORD status = 0, size = sizeof status;
    if (!WinHttpQueryHeaders(rq, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                             &status, &size, WINHTTP_NO_HEADER_INDEX))
        return failed("status");
    resp.status = static_cast<int>(status);

    std::vector<char> buf(1 << 16);
    for (;;) {
        if (Clock::now() >= x.deadline) return std::unexpected(timeoutError(req.url));
        DWORD ms = static_cast<DWORD>(x.remaining());
        WinHttpSetOption(rq, WINHTTP_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms);
        DWORD got = 0;
        if (!WinHttpReadData(rq, buf.data(), static_cast<DWORD>(buf.size()), &got)) return failed("treść");
        if (got == 0) break;
        if (resp.body.size() + got > req.maxBody) return fail(tooLargeText(req.maxBody), kHttpTooLarge);
        resp.body.append(buf.data(), got);
    }
    // A connection that drops mid-body ends the reads like a finished one on
    // some WinHTTP versions; only the announced length tells the two apart,
    // and a half file must never pass for the whole.
    DWORD announced = 0;
    size = sizeof announced;
    if (WinHttpQueryHeaders(rq, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                            &announced, &size, WINHTTP_NO_HEADER_INDEX) &&
        resp.body.size() < announced)
        return fail("HTTP GET " + req.url + " (treść): połączenie przerwane po " + std::to_string(resp.body.size()) +
                    " z " + std::to_string(announced) + " bajtów");
    return resp;
}

}  // namespace

Result<HttpResponse> httpGet(const HttpRequest& req) {
    if (auto s = checkHttpRequest(req); !s) return std::unexpected(s.error());
    auto x = std::make_shared<Exchange>();
    x->req = req;
    x->deadline = Clock::now() + req.timeout;
    // WinHTTP has only per-step limits, and not every WinHTTP honours even
    // those. The exchange therefore runs on its own thread and the caller
    // waits for it no longer than the one overall limit; a late exchange is
    // cancelled by closing its request handle and left to finish on its own.
    std::thread([x] {
        auto r = perform(*x);
        std::lock_guard<std::mutex> g(x->mu);
        x->result = std::move(r);
        x->done = true;
        x->cv.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lk(x->mu);
    if (x->cv.wait_until(lk, x->deadline, [&] { return x->done; })) return std::move(x->result);
    x->cancelled = true;
    if (x->request) {
        WinHttpCloseHandle(x->request);
        x->request = nullptr;
    }
    return std::unexpected(timeoutError(req.url));
}

}  // namespace vt
