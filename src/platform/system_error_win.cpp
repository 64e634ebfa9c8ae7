/*
 * Turns a Windows error code into the message a user reads. A lookup table picks the Polish
 * sentence, FormatMessageW supplies the system's own description, and withSystemText receives both
 * together with the number. A code the table does not know still gets through, because an empty
 * sentence hands the wording over to withSystemText.
 */
#include <windows.h>

#include "platform/system_error.h"
#include "platform/wide.h"

namespace vt {

namespace {

// Codes the MinGW headers do not name.
constexpr DWORD kDiskQuotaExceeded = 1295;
constexpr DWORD kNoSuchDevice = 433;

// Codes that mean the same to a user share one sentence: ERROR_DISK_FULL (112) and
// ERROR_HANDLE_DISK_FULL (39) both report a full disk. The views point at string literals, so they
// stay valid after the return.
std::string_view polishWin32(DWORD code) {
    switch (code) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return "Brak miejsca na dysku";
        case kDiskQuotaExceeded:
        case ERROR_NOT_ENOUGH_QUOTA: return "Przekroczony przydział miejsca na dysku";
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE:
        case ERROR_IO_DEVICE: return "Błąd odczytu lub zapisu urządzenia";
        case ERROR_ACCESS_DENIED: return "Brak uprawnień";
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return "Nie ma takiego pliku ani folderu";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return "Plik już istnieje";
        case ERROR_WRITE_PROTECT: return "Nośnik tylko do odczytu";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return "Plik jest używany przez inny program";
        case ERROR_BUSY: return "Urządzenie lub plik jest zajęty";
        case ERROR_FILENAME_EXCED_RANGE: return "Za długa nazwa pliku";
        case ERROR_INVALID_NAME:
        case ERROR_DIRECTORY: return "Nieprawidłowa nazwa pliku lub folderu";
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return "Za mało pamięci";
        case ERROR_TOO_MANY_OPEN_FILES: return "Za dużo otwartych plików";
        case ERROR_DIR_NOT_EMPTY: return "Folder nie jest pusty";
        case ERROR_NOT_READY: return "Urządzenie nie jest gotowe";
        case ERROR_BAD_UNIT:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_DEVICE_NOT_CONNECTED:
        case kNoSuchDevice: return "Urządzenie nie jest podłączone";
        case ERROR_INVALID_HANDLE: return "Plik lub urządzenie zostało zamknięte";
        case ERROR_BROKEN_PIPE: return "Połączenie zostało zerwane";
        case ERROR_OPERATION_ABORTED: return "Operacja przerwana";
        case ERROR_SEM_TIMEOUT:
        // WAIT_TIMEOUT is a result of the wait functions, listed here so that it reads like any
        // other timeout.
        case WAIT_TIMEOUT: return "Przekroczony czas oczekiwania";
        case ERROR_INVALID_PARAMETER: return "Nieprawidłowy argument";
        case ERROR_NOT_SUPPORTED: return "Operacja nie jest obsługiwana";
        case ERROR_NOT_SAME_DEVICE: return "Nie można przenieść pliku na inny dysk";
        default: return {};
    }
}

}  // namespace

std::string systemErrorText(int code) {
    wchar_t* buf = nullptr;
    // With ALLOCATE_BUFFER the function allocates the text itself and stores its address in buf,
    // hence the cast of &buf and the size of 0. IGNORE_INSERTS leaves placeholders such as %1
    // alone, since no arguments are passed for them.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string s;
    if (n && buf) {
        // n counts the characters without the terminator. The text is copied first because the
        // buffer belongs to this function and has to go back through LocalFree.
        s = narrow(std::wstring(buf, n));
        LocalFree(buf);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
    } else {
        // The system has no description for this code, so the system's part of the message becomes
        // the bare number.
        s = "kod " + std::to_string(code);
    }
    // Going through DWORD keeps the number unsigned: an int of -1 arrives as 4294967295 and is not
    // mistaken for the default -1, which stands for no code.
    return withSystemText(polishWin32(static_cast<DWORD>(code)), s, static_cast<long long>(static_cast<DWORD>(code)));
}

}  // namespace vt
