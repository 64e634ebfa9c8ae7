#include <curl/curl.h>

#include <mutex>

#include "platform/http.h"
#include "platform/http_check.h"
#include "platform/system_error.h"

namespace vt {

namespace {

// The causes a user meets: no network, a wrong address, a slow service.
std::string_view curlPolish(CURLcode rc) {
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return "Nieznana nazwa serwera";
        case CURLE_COULDNT_CONNECT: return "Nie można połączyć z serwerem";
        case CURLE_OPERATION_TIMEDOUT: return "Przekroczony czas oczekiwania";
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE: return "Połączenie przerwane";
        case CURLE_GOT_NOTHING: return "Serwer nie odpowiedział";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE: return "Błąd bezpiecznego połączenia";
        case CURLE_TOO_MANY_REDIRECTS: return "Za dużo przekierowań";
        case CURLE_UNSUPPORTED_PROTOCOL: return "Nieobsługiwany adres";
        case CURLE_OUT_OF_MEMORY: return "Za mało pamięci";
        default: return "Błąd połączenia";
    }
}

}  // namespace

namespace {

struct Sink {
    std::string* body;
    std::size_t limit;
    bool tooLarge = false;
};

std::size_t onData(char* p, std::size_t size, std::size_t n, void* user) {
    auto* sink = static_cast<Sink*>(user);
    std::size_t len = size * n;
    if (sink->body->size() + len > sink->limit) {
        // Returning less than len makes curl abort the transfer, so an
        // endless body costs at most limit bytes of memory.
        sink->tooLarge = true;
        return 0;
    }
    sink->body->append(p, len);
    return len;
}

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Result<HttpResponse> httpGet(const HttpRequest& req) {
    if (auto s = checkHttpRequest(req); !s) return std::unexpected(s.error());
    globalInit();
    CURL* c = curl_easy_init();
    if (!c) return fail("HTTP: nie można utworzyć połączenia");
    // The handle (and with it the connection) goes away on every way out.
    struct Handle {
        CURL* c;
        curl_slist* headers = nullptr;
        ~Handle() {
            curl_slist_free_all(headers);
            curl_easy_cleanup(c);
        }
    } h{c};

    HttpResponse resp;
    Sink sink{&resp.body, req.maxBody};
    char errbuf[CURL_ERROR_SIZE] = {0};
    for (const auto& [k, v] : req.headers) h.headers = curl_slist_append(h.headers, (k + ": " + v).c_str());

    curl_easy_setopt(c, CURLOPT_URL, req.url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, req.userAgent.c_str());
    if (h.headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, h.headers);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    // A redirect may lead only to another web address, never to file:// or
    // any other protocol curl happens to know.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(req.timeout.count()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(req.timeout.count()));
    // Background threads must not get SIGALRM from the resolver.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");

    CURLcode rc = curl_easy_perform(c);
    if (sink.tooLarge) return fail(tooLargeText(req.maxBody), kHttpTooLarge);
    if (rc != CURLE_OK) {
        std::string text = errbuf[0] ? errbuf : curl_easy_strerror(rc);
        return fail("HTTP GET " + req.url + ": " + withSystemText(curlPolish(rc), text),
                    rc == CURLE_OPERATION_TIMEDOUT ? kHttpTimeout : 0);
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    resp.status = static_cast<int>(status);
    return resp;
}

}  // namespace vt
