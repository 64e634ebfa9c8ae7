/*
 * Lists, opens and drives COM ports through blocking Win32 calls. openPort validates its
 * arguments, opens the device, then sets line parameters and time-outs before wrapping the handle
 * in a WinSerial. Read and Write hold a shared lock and Close an exclusive one, so the time-outs
 * also bound how long Close waits for a single system call. After Close the handle is
 * INVALID_HANDLE_VALUE, and later reads and writes fail at once.
 */
#include <windows.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "platform/files.h"
#include "platform/serial.h"
#include "platform/wide.h"

namespace vt {

namespace {

// Call straight after the failing function, before another API call can replace the error code.
std::string lastError() { return systemErrorText(static_cast<int>(GetLastError())); }

class WinSerial final : public serialFile {
public:
    explicit WinSerial(HANDLE h) : h_(h) {}
    ~WinSerial() override { Close(); }

    Result<std::size_t> Read(char* buf, std::size_t n) override {
        std::shared_lock lock(mu_);
        if (h_ == INVALID_HANDLE_VALUE) return fail("Port zamknięty");
        DWORD got = 0;
        // ReadFile takes a 32-bit count, so larger requests are capped; the caller gets the actual
        // count back.
        DWORD want = static_cast<DWORD>(n > 0x7FFFFFFF ? 0x7FFFFFFF : n);
        if (!ReadFile(h_, buf, want, &got, nullptr)) return fail(lastError());
        // A time-out is a successful ReadFile with got at 0, which callers see as silence rather
        // than an error.
        return static_cast<std::size_t>(got);
    }

    Status Write(std::string_view bytes) override {
        std::shared_lock lock(mu_);
        if (h_ == INVALID_HANDLE_VALUE) return fail("Port zamknięty");
        // A partial write is continued from the first unsent byte.
        while (!bytes.empty()) {
            DWORD put = 0;
            if (!WriteFile(h_, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr)) return fail(lastError());
            // The write time-out ran out with bytes left over: reported, not
            // passed off as sent.
            if (put == 0) return fail("Przekroczono czas zapisu do portu");
            bytes.remove_prefix(put);
        }
        return {};
    }

    void Close() override {
        // Taken exclusively: a Read in progress (at most the 100 ms time-out)
        // finishes before the handle goes, so no thread ever uses a handle
        // value the system may already have given to someone else.
        std::unique_lock lock(mu_);
        // Makes a second Close, such as the destructor's after an explicit one, do nothing.
        if (h_ != INVALID_HANDLE_VALUE) {
            CloseHandle(h_);
            h_ = INVALID_HANDLE_VALUE;
        }
    }

private:
    std::shared_mutex mu_;
    HANDLE h_;
};

}  // namespace

Status checkPortName(const std::string& name) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    // The length test comes first so the three index reads stay in range. Case is ignored: "com3"
    // passes like "COM3".
    if (name.size() < 3 || upper(name[0]) != 'C' || upper(name[1]) != 'O' || upper(name[2]) != 'M')
        return fail("Nieprawidłowy port");
    return {};
}

std::vector<PortRecord> ports() {
    std::vector<PortRecord> out;
    std::vector<wchar_t> buf(2048);
    // Counting upwards gives numeric order, COM2 before COM10, without a sort.
    for (int i = 1; i <= 256; ++i) {
        std::wstring name = L"COM" + std::to_wstring(i);
        if (QueryDosDeviceW(name.c_str(), buf.data(), static_cast<DWORD>(buf.size())) != 0)
            out.push_back({"COM" + std::to_string(i), "Port szeregowy Windows"});
    }
    return out;
}

Result<SerialPtr> openPort(const std::string& name, int baud) {
    if (auto st = checkPortName(name); !st) return std::unexpected(st.error());
    if (auto st = checkBaud(baud); !st) return std::unexpected(st.error());

    // The device prefix is required for COM10 and above, and works for the lower numbers too.
    std::wstring path = L"\\\\.\\" + wide(name);
    // Share mode 0 makes the open exclusive: it fails while another program holds the port.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(lastError());

    auto giveUp = [&]() -> std::unexpected<Error> {
        // The text is fetched before CloseHandle can change the last error.
        std::string why = lastError();
        CloseHandle(h);
        return fail(why);
    };
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    // Starts from the driver's current settings, so fields not assigned below keep their values.
    if (!GetCommState(h, &dcb)) return giveUp();
    dcb.BaudRate = static_cast<DWORD>(baud);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    // With XON/XOFF off, those two control characters arrive as ordinary data; fNull off likewise
    // keeps zero bytes.
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fParity = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    if (!SetCommState(h, &dcb)) return giveUp();

    // Zero multipliers make the limits independent of length: 100 ms per read, 1000 ms per
    // WriteFile call.
    COMMTIMEOUTS to{};
    to.ReadIntervalTimeout = MAXDWORD;
    to.ReadTotalTimeoutMultiplier = 0;
    to.ReadTotalTimeoutConstant = 100;
    to.WriteTotalTimeoutMultiplier = 0;
    to.WriteTotalTimeoutConstant = 1000;
    if (!SetCommTimeouts(h, &to)) return giveUp();

    // From here the WinSerial owns the handle and closes it.
    return SerialPtr(std::make_shared<WinSerial>(h));
}

}  // namespace vt
