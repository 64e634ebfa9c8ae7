#pragma once
// What the driver knows of velTRACK's window from another process: finding
// it and its controls, their texts and state, list views read and driven
// through memory in the window's process, message boxes and file dialogs,
// the focus, and screenshots. Every failure throws Failure.
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace uidriver {

using Args = std::vector<std::string>;
constexpr const wchar_t* kMainClass = L"velTRACK.Native.Window";

struct Failure {
    std::string text;
};

[[noreturn]] inline void failWith(const std::string& text) { throw Failure{text}; }

class RemoteMemory {
public:
    RemoteMemory(HWND owner, std::size_t size) : size_(size) {
        DWORD pid = 0;
        GetWindowThreadProcessId(owner, &pid);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (!process_) failWith("OpenProcess failed");
        at_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (!at_) failWith("VirtualAllocEx failed");
    }
    ~RemoteMemory() {
        if (at_ && !keep_) VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;
    char* at() const { return static_cast<char*>(at_); }
    void write(std::size_t offset, const void* data, std::size_t n) {
        if (!WriteProcessMemory(process_, at() + offset, data, n, nullptr)) failWith("WriteProcessMemory failed");
    }
    void read(std::size_t offset, void* data, std::size_t n) const {
        if (!ReadProcessMemory(process_, at() + offset, data, n, nullptr)) failWith("ReadProcessMemory failed");
    }
    // A posted message may still point here after this object is gone.
    void keep() { keep_ = true; }

private:
    HANDLE process_ = nullptr;
    void* at_ = nullptr;
    std::size_t size_;
    bool keep_ = false;
};

std::wstring W(const std::string& s);
std::string U(const std::wstring& s);
HWND mainWindow();
// Message box texts and status lines, one line each, to UIDRIVER_WORDS.
void noteWords(const char* kind, const std::string& text);
HWND waitMain(double seconds);
HWND child(int id);
int number(const std::string& s);
double seconds(const Args& a, std::size_t i, double def);
std::string windowText(HWND h);
std::wstring className(HWND h);
bool isVisible(HWND h);
void postCommand(int id, int code);

template <class Pred>
bool waitFor(double secs, Pred p) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(secs);
    for (;;) {
        if (p()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

bool isListView(HWND h);
int listColumns(HWND list);
std::string listRow(HWND list, int row);
void selectListRow(HWND list, int row);
std::string controlText(HWND h);
int focusedId(HWND main);
HWND findDialog();
std::string dialogText(HWND box);
int buttonId(const std::string& name);
bool writeBmp(const std::string& path, int w, int h, const std::vector<std::uint8_t>& bgra);
void screenshot(const std::string& path);
// The status line as it stands after a command, to the words file.
void noteStatus();
void need(const Args& a, std::size_t n, const char* usage);

}  // namespace uidriver
