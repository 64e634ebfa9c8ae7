/*
 * Turns system error codes into Polish text for the caller and passes the system's own wording to
 * a replaceable sink. errnoText looks up a translation and hands it to withSystemText, which fills
 * in a fallback and calls the sink. The error_code overload picks a route by category. The sink is
 * shared by all threads behind a mutex, and the returned text is the same whether or not one is
 * set.
 */
#include "platform/system_error.h"

#include <cerrno>
#include <cstring>
#include <mutex>

namespace vt {

namespace {

// errno values shared by glibc and the Microsoft C library; the few that
// only one of them knows are left to the system's own text.
std::string_view polishErrno(int e) {
    switch (e) {
        case ENOSPC: return "Brak miejsca na dysku";
#ifdef EDQUOT
        case EDQUOT: return "Przekroczony przydział miejsca na dysku";
#endif
        case EIO: return "Błąd odczytu lub zapisu urządzenia";
        case EACCES: return "Brak uprawnień";
        case EPERM: return "Operacja niedozwolona";
        case ENOENT: return "Nie ma takiego pliku ani folderu";
        case EEXIST: return "Plik już istnieje";
        case EROFS: return "Nośnik tylko do odczytu";
        case EBUSY: return "Urządzenie lub plik jest zajęty";
#ifdef ETXTBSY
        case ETXTBSY: return "Plik jest używany";
#endif
        case ENAMETOOLONG: return "Za długa nazwa pliku";
        case ENOMEM: return "Za mało pamięci";
        case EMFILE:
        case ENFILE: return "Za dużo otwartych plików";
        case EISDIR: return "To jest folder, nie plik";
        case ENOTDIR: return "Część ścieżki nie jest folderem";
        case ENOTEMPTY: return "Folder nie jest pusty";
        case EFBIG: return "Za duży plik";
        case EXDEV: return "Nie można przenieść pliku na inny dysk";
        case ENODEV:
        case ENXIO: return "Urządzenie nie jest podłączone";
        case EBADF: return "Plik lub urządzenie zostało zamknięte";
        case EPIPE: return "Połączenie zostało zerwane";
        case EINVAL: return "Nieprawidłowy argument";
        case EAGAIN: return "Zasób chwilowo niedostępny";
#ifdef ETIMEDOUT
        case ETIMEDOUT: return "Przekroczony czas oczekiwania";
#endif
#ifdef ECONNREFUSED
        case ECONNREFUSED: return "Połączenie odrzucone";
#endif
#ifdef ECONNRESET
        case ECONNRESET: return "Połączenie przerwane";
#endif
#if defined(ENETUNREACH) && defined(EHOSTUNREACH)
        case ENETUNREACH:
        case EHOSTUNREACH: return "Sieć jest nieosiągalna";
#endif
#ifdef ENOTSUP
        case ENOTSUP: return "Operacja nie jest obsługiwana";
#endif
        // An empty view makes withSystemText build its fallback.
        default: return {};
    }
}

}  // namespace

namespace {

// Created on first use, so a call made during static initialisation elsewhere still finds a
// constructed mutex; sinkSlot works the same way.
std::mutex& sinkLock() {
    static std::mutex m;
    return m;
}

SystemTextSink& sinkSlot() {
    static SystemTextSink s;
    return s;
}

}  // namespace

void setSystemTextSink(SystemTextSink sink) {
    std::lock_guard<std::mutex> l(sinkLock());
    sinkSlot() = std::move(sink);
}

std::string withSystemText(std::string_view polish, std::string_view system, long long code) {
    std::string text(polish);
    // With no translation, code 9999 gives "Błąd systemu nr 9999"; a negative code gives the text
    // without a number.
    if (text.empty()) text = code >= 0 ? "Błąd systemu nr " + std::to_string(code) : "Nieznany błąd systemu";
    // The log's own failure to open would come back here: one level only.
    thread_local bool logging = false;
    if (!system.empty() && !logging) {
        SystemTextSink sink;
        {
            // Copied under the lock but called outside it, so a sink that reports an error or sets
            // another sink does not deadlock. A sink just replaced may therefore still get a call
            // already under way.
            std::lock_guard<std::mutex> l(sinkLock());
            sink = sinkSlot();
        }
        if (sink) {
            logging = true;
            sink("system: " + text + " — " + std::string(system));
            logging = false;
        }
    }
    return text;
}

std::string errnoText(int e) {
    const char* sys = std::strerror(e);
    std::string system = sys ? sys : "";
    // Keeps the system text non-empty, since withSystemText skips the sink for an empty one.
    if (system.empty()) system = "errno " + std::to_string(e);
    return withSystemText(polishErrno(e), system, e);
}

std::string systemErrorText(const std::error_code& ec) {
    // Generic codes are errno values, while system codes on Windows are numbered differently, so
    // the two take separate routes. A number from another category is not looked up as errno,
    // where it could match an unrelated message.
    if (ec.category() == std::generic_category()) return errnoText(ec.value());
    if (ec.category() == std::system_category()) return systemErrorText(ec.value());
    return withSystemText({}, ec.message(), ec.value());
}

}  // namespace vt
