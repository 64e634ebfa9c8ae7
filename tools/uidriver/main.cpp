// uidriver: works velTRACK's main window from outside, as the end-to-end
// tests need it. It finds the window by class, clicks controls by id the
// way the window sees a click (a posted WM_COMMAND), types, picks list
// entries with the notification the window expects, presses keys, reads
// text and state, answers message boxes and file dialogs, and takes
// screenshots.
//
//   uidriver COMMAND ARGS...        one command
//   uidriver script FILE            one command per line ("-" = stdin);
//                                   # starts a comment; stops at the first failure
//
// Commands print what they read; every failure goes to stderr and exits 1.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/args.h"
#include "platform/wide.h"
#include "remote_window.h"

namespace {

using namespace uidriver;

void run(const Args& a) {
    if (a.empty()) failWith("no command");
    const std::string& c = a[0];
    if (c == "wait-window") {
        // Shown, not only created: the start-up is done with everything
        // before "show main window" by then.
        HWND m = waitMain(seconds(a, 1, 20));
        if (!waitFor(seconds(a, 1, 20), [&] { return IsWindowVisible(m) != FALSE; })) failWith("main window not shown");
        std::printf("window\n");
    } else if (c == "wait-gone") {
        if (!waitFor(seconds(a, 1, 20), [] { return mainWindow() == nullptr; })) failWith("main window still there");
        std::printf("gone\n");
    } else if (c == "close") {
        PostMessageW(waitMain(5), WM_CLOSE, 0, 0);
    } else if (c == "click") {
        need(a, 1, "click ID");
        postCommand(number(a[1]), BN_CLICKED);
    } else if (c == "check") {
        // A check box as a user ticks it: the state first, then the click.
        need(a, 2, "check ID 0|1");
        HWND h = child(number(a[1]));
        SendMessageW(h, BM_SETCHECK, a[2] == "1" ? BST_CHECKED : BST_UNCHECKED, 0);
        postCommand(number(a[1]), BN_CLICKED);
    } else if (c == "type") {
        need(a, 2, "type ID TEXT");
        std::wstring t = W(a[2]);
        SendMessageW(child(number(a[1])), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
    } else if (c == "tooltip") {
        // tooltip ID: the text of the window's tooltip for that control (a
        // caption cut with "…" carries its whole text there), or "" without
        // one. The tooltip answers with memory in its own process.
        need(a, 1, "tooltip ID");
        HWND m = waitMain(5), h = child(number(a[1]));
        HWND tip = nullptr;
        for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w;
             w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr))
            if (GetWindow(w, GW_OWNER) == m) tip = w;
        if (!tip) failWith("the window has no tooltip control");
        constexpr std::size_t kChars = 1024;
        RemoteMemory mem(m, sizeof(TTTOOLINFOW) + kChars * sizeof(wchar_t));
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = m;
        ti.uId = reinterpret_cast<UINT_PTR>(h);
        ti.lpszText = reinterpret_cast<LPWSTR>(mem.at() + sizeof ti);
        wchar_t none = 0;
        mem.write(0, &ti, sizeof ti);
        mem.write(sizeof ti, &none, sizeof none);
        SendMessageW(tip, TTM_GETTEXTW, kChars, reinterpret_cast<LPARAM>(mem.at()));
        std::wstring text(kChars, L'\0');
        mem.read(sizeof ti, text.data(), kChars * sizeof(wchar_t));
        text.resize(wcsnlen(text.c_str(), kChars));
        std::printf("%s\n", U(text).c_str());
    } else if (c == "select") {
        need(a, 2, "select ID INDEX");
        int id = number(a[1]), idx = number(a[2]);
        HWND h = child(id);
        // The selection is posted, not sent: a sent message overtakes the
        // clicks still waiting in the program's queue, and a click before it
        // (a page that refills the list, "Odznacz wszystkie") would then undo
        // it. Posted, it comes after them and before its own notification.
        // The row must exist by then; a list that a pending click fills is
        // given the time to fill.
        if (isListView(h)) {
            if (!waitFor(5, [&] { return SendMessageW(h, LVM_GETITEMCOUNT, 0, 0) > idx; })) failWith("no row " + a[2]);
            selectListRow(h, idx);
            return;
        }
        bool lb = className(h) == L"ListBox";
        if (!waitFor(5, [&] { return SendMessageW(h, lb ? LB_GETCOUNT : CB_GETCOUNT, 0, 0) > idx; }))
            failWith((lb ? "no row " : "no item ") + a[2]);
        if (lb) {
            // A single-selection list takes the current row; LB_SETSEL is only
            // for lists that select several.
            bool multi = GetWindowLongW(h, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
            if (multi) PostMessageW(h, LB_SETSEL, TRUE, idx);
            else PostMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(idx), 0);
            postCommand(id, LBN_SELCHANGE);
        } else {
            PostMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(idx), 0);
            postCommand(id, CBN_SELCHANGE);
        }
    } else if (c == "select-text") {
        need(a, 2, "select-text ID TEXT");
        int id = number(a[1]);
        HWND h = child(id);
        if (isListView(h)) {
            // The row whose first cell, or whose whole line, is the text.
            LRESULT rows = SendMessageW(h, LVM_GETITEMCOUNT, 0, 0);
            for (LRESULT i = 0; i < rows; ++i) {
                std::string row = listRow(h, static_cast<int>(i));
                if (row == a[2] || row.substr(0, row.find("  ")) == a[2]) {
                    selectListRow(h, static_cast<int>(i));
                    return;
                }
            }
            failWith("no row " + a[2]);
        }
        LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            LRESULT len = SendMessageW(h, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
            std::wstring buf(static_cast<std::size_t>(len) + 1, L'\0');
            SendMessageW(h, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf.data()));
            buf.resize(static_cast<std::size_t>(len));
            if (U(buf) == a[2]) {
                PostMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0);  // posted, as with select
                postCommand(id, CBN_SELCHANGE);
                return;
            }
        }
        failWith("no item " + a[2]);
    } else if (c == "columns") {
        need(a, 1, "columns ID");
        HWND h = child(number(a[1]));
        if (!isListView(h)) failWith("not a list view: " + a[1]);
        std::printf("%s\n", listRow(h, -1).c_str());
    } else if (c == "header-click") {
        need(a, 2, "header-click ID COLUMN");
        int id = number(a[1]);
        HWND h = child(id);
        if (!isListView(h)) failWith("not a list view: " + a[1]);
        // What the list tells its parent on a click on a header, with the
        // notice in the program's memory; posted after the queued clicks,
        // so the memory is left to the program's lifetime.
        RemoteMemory mem(h, sizeof(NMLISTVIEW));
        NMLISTVIEW nm{};
        nm.hdr.hwndFrom = h;
        nm.hdr.idFrom = static_cast<UINT_PTR>(id);
        nm.hdr.code = LVN_COLUMNCLICK;
        nm.iItem = -1;
        nm.iSubItem = number(a[2]);
        mem.write(0, &nm, sizeof nm);
        mem.keep();
        PostMessageW(waitMain(5), WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(mem.at()));
    } else if (c == "items") {
        need(a, 1, "items ID");
        HWND h = child(number(a[1]));
        if (isListView(h)) {
            LRESULT n = SendMessageW(h, LVM_GETITEMCOUNT, 0, 0);
            for (LRESULT i = 0; i < n; ++i) std::printf("%s\n", listRow(h, static_cast<int>(i)).c_str());
            return;
        }
        bool lb = className(h) == L"ListBox";
        LRESULT n = SendMessageW(h, lb ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            LRESULT len = SendMessageW(h, lb ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
            std::wstring buf(static_cast<std::size_t>(len) + 1, L'\0');
            SendMessageW(h, lb ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf.data()));
            buf.resize(static_cast<std::size_t>(len));
            std::printf("%s\n", U(buf).c_str());
        }
    } else if (c == "key") {
        need(a, 1, "key VK [down|up|press|repeat]");
        int vk = a[1] == "space" ? VK_SPACE : a[1] == "escape" ? VK_ESCAPE : a[1] == "enter" ? VK_RETURN : number(a[1]);
        std::string how = a.size() > 2 ? a[2] : "press";
        HWND m = waitMain(5);
        LPARAM downBits = 1, upBits = static_cast<LPARAM>(0xC0000001u);
        if (how == "down" || how == "press") PostMessageW(m, WM_KEYDOWN, static_cast<WPARAM>(vk), downBits);
        if (how == "repeat") PostMessageW(m, WM_KEYDOWN, static_cast<WPARAM>(vk), downBits | (1L << 30));
        if (how == "up" || how == "press") PostMessageW(m, WM_KEYUP, static_cast<WPARAM>(vk), upBits);
    } else if (c == "tab") {
        // tab N: N presses of Tab as the message loop sees them (posted to
        // the control with the focus, or the main window); after each a line
        // with the id of the control that has the focus then and its window
        // in client coordinates (left top right bottom).
        need(a, 1, "tab N");
        HWND m = waitMain(5);
        int n = number(a[1]);
        for (int i = 0; i < n; ++i) {
            int before = focusedId(m);
            HWND target = before ? GetDlgItem(m, before) : m;
            PostMessageW(target, WM_KEYDOWN, VK_TAB, 0x000F0001);
            PostMessageW(target, WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC00F0001u));
            int now = before;
            waitFor(2, [&] { return (now = focusedId(m)) != before; });
            RECT r{};
            if (HWND h = now ? GetDlgItem(m, now) : nullptr) {
                GetWindowRect(h, &r);
                MapWindowPoints(nullptr, m, reinterpret_cast<POINT*>(&r), 2);
            }
            std::printf("%d %ld %ld %ld %ld\n", now, r.left, r.top, r.right, r.bottom);
        }
    } else if (c == "focus") {
        std::printf("%d\n", focusedId(waitMain(5)));
    } else if (c == "rect") {
        // rect ID: the control's window in client coordinates of the main
        // window (what the user sees, a closed drop-down's own height).
        need(a, 1, "rect ID");
        HWND m = waitMain(5);
        HWND h = child(number(a[1]));
        RECT r;
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, m, reinterpret_cast<POINT*>(&r), 2);
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    } else if (c == "text") {
        need(a, 1, "text ID");
        std::printf("%s\n", controlText(child(number(a[1]))).c_str());
    } else if (c == "state") {
        need(a, 1, "state ID");
        HWND h = child(number(a[1]));
        LRESULT chk = SendMessageW(h, BM_GETCHECK, 0, 0);
        std::printf("enabled=%d visible=%d checked=%d text=%s\n", IsWindowEnabled(h) ? 1 : 0, isVisible(h) ? 1 : 0,
                    chk == BST_CHECKED ? 1 : 0, windowText(h).c_str());
    } else if (c == "expect-visible" || c == "expect-hidden") {
        // Posted clicks are handled after the driver's sent queries, so a
        // state is waited for (up to 5 s), never read once.
        need(a, 1, "expect-visible ID...");
        bool want = c == "expect-visible";
        HWND m = waitMain(5);
        for (std::size_t i = 1; i < a.size(); ++i) {
            HWND h = GetDlgItem(m, number(a[i]));
            if (!h) failWith("no control " + a[i]);
            if (!waitFor(5, [&] { return isVisible(h) == want; }))
                failWith("control " + a[i] + (want ? " hidden" : " shown"));
        }
    } else if (c == "expect-enabled" || c == "expect-disabled") {
        need(a, 1, "expect-enabled ID...");
        bool want = c == "expect-enabled";
        for (std::size_t i = 1; i < a.size(); ++i) {
            HWND h = child(number(a[i]));
            if (!waitFor(5, [&] { return (IsWindowEnabled(h) != FALSE) == want; }))
                failWith("control " + a[i] + (want ? " disabled" : " enabled"));
        }
    } else if (c == "expect-checked") {
        need(a, 2, "expect-checked ID 0|1");
        HWND h = child(number(a[1]));
        bool want = a[2] == "1";
        if (!waitFor(5, [&] { return (SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED) == want; }))
            failWith("check box " + a[1] + (want ? " clear" : " checked"));
    } else if (c == "expect-text") {
        need(a, 2, "expect-text ID TEXT");
        HWND h = child(number(a[1]));
        std::string t;
        if (!waitFor(5, [&] { return (t = controlText(h)) == a[2]; }))
            failWith("control " + a[1] + " says \"" + t + "\", not \"" + a[2] + "\"");
    } else if (c == "wait-text") {
        need(a, 2, "wait-text ID TEXT [SECONDS]");
        HWND h = child(number(a[1]));
        std::string last;
        bool ok = waitFor(seconds(a, 3, 10), [&] {
            last = controlText(h);
            return last.find(a[2]) != std::string::npos;
        });
        if (!ok) failWith("control " + a[1] + " says \"" + last + "\", waited for \"" + a[2] + "\"");
        std::printf("%s\n", last.c_str());
    } else if (c == "msgbox") {
        // msgbox BUTTON [SECONDS] [EXPECTED-SUBSTRING]: prints the text, then answers.
        need(a, 1, "msgbox ok|cancel|yes|no [SECONDS] [TEXT]");
        HWND box = nullptr;
        if (!waitFor(seconds(a, 2, 10), [&] { return (box = findDialog()) != nullptr; })) failWith("no message box");
        std::string text = dialogText(box);
        noteWords("box", text);
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
        if (a.size() > 3 && text.find(a[3]) == std::string::npos) failWith("message box says \"" + text + "\"");
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(buttonId(a[1]), BN_CLICKED), 0);
        waitFor(5, [&] { return !IsWindow(box) || !IsWindowVisible(box); });
    } else if (c == "no-msgbox") {
        if (HWND box = findDialog()) failWith("unexpected message box: " + dialogText(box));
    } else if (c == "file-dialog") {
        need(a, 1, "file-dialog PATH [SECONDS]");
        HWND dlg = nullptr;
        if (!waitFor(seconds(a, 2, 10), [&] { return (dlg = findDialog()) != nullptr; })) failWith("no file dialog");
        // The file name box: the first edit, inside the name combo box or alone.
        // The dialog window exists a moment before its controls do.
        HWND edit = nullptr;
        waitFor(seconds(a, 2, 10), [&] {
            if (!IsWindow(dlg)) dlg = findDialog();
            if (!dlg) return false;
            EnumChildWindows(
                dlg,
                [](HWND h, LPARAM lp) -> BOOL {
                    if (className(h) == L"Edit") {
                        *reinterpret_cast<HWND*>(lp) = h;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&edit));
            return edit != nullptr;
        });
        if (!edit) failWith("file dialog without a name box");
        std::wstring t = W(a[1]);
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
        PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // Gone before the next command looks for a box: a message box that
        // the choice brings up is a dialog of the same class.
        waitFor(10, [&] { return !IsWindow(dlg) || !IsWindowVisible(dlg); });
    } else if (c == "screenshot") {
        need(a, 1, "screenshot FILE.bmp");
        screenshot(a[1]);
    } else if (c == "sleep") {
        need(a, 1, "sleep SECONDS");
        std::this_thread::sleep_for(std::chrono::duration<double>(std::stod(a[1])));
    } else if (c == "size") {
        need(a, 2, "size W H");
        SetWindowPos(waitMain(5), nullptr, 0, 0, number(a[1]), number(a[2]), SWP_NOZORDER | SWP_NOMOVE);
    } else if (c == "client-size") {
        RECT rc;
        GetClientRect(waitMain(5), &rc);
        std::printf("%ldx%ld\n", rc.right, rc.bottom);
    } else if (c == "time-start" || c == "time-run") {
        // time-start EXE [ARGS...]: process start to the main window shown,
        // then closes it and waits for the exit. time-run: start to exit.
        need(a, 1, "time-start EXE [ARGS...]");
        std::wstring cmd = L"\"" + W(a[1]) + L"\"";
        for (std::size_t i = 2; i < a.size(); ++i) cmd += L" \"" + W(a[i]) + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        LARGE_INTEGER f, t0, t1, t2;
        QueryPerformanceFrequency(&f);
        QueryPerformanceCounter(&t0);
        if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            failWith("cannot start " + a[1]);
        auto ms = [&](const LARGE_INTEGER& a0, const LARGE_INTEGER& b0) {
            return 1000.0 * static_cast<double>(b0.QuadPart - a0.QuadPart) / static_cast<double>(f.QuadPart);
        };
        if (c == "time-run") {
            WaitForSingleObject(pi.hProcess, 120000);
            QueryPerformanceCounter(&t1);
            std::printf("exit %.1f ms\n", ms(t0, t1));
        } else {
            HWND m = nullptr;
            for (;;) {
                m = FindWindowW(kMainClass, nullptr);
                if (m && IsWindowVisible(m)) break;
                if (WaitForSingleObject(pi.hProcess, 2) == WAIT_OBJECT_0) failWith("the program ended without a window");
            }
            QueryPerformanceCounter(&t1);
            // A big database loads beside the shown window, whose status
            // line says so meanwhile: its end is when the lists are filled.
            LARGE_INTEGER tl = t1;
            if (HWND status = GetDlgItem(m, 9)) {
                while (windowText(status).find("Wczytywanie bazy") != std::string::npos) {
                    if (WaitForSingleObject(pi.hProcess, 2) == WAIT_OBJECT_0) failWith("the program ended while loading");
                }
                QueryPerformanceCounter(&tl);
            }
            PostMessageW(m, WM_CLOSE, 0, 0);
            WaitForSingleObject(pi.hProcess, 60000);
            QueryPerformanceCounter(&t2);
            std::printf("window %.1f ms, database and lists %.1f ms, close %.1f ms\n", ms(t0, t1), ms(t0, tl), ms(tl, t2));
        }
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    } else if (c == "time-close") {
        // time-close: WM_CLOSE to the window already shown, to its process
        // gone, as a user's close of a program that has been working.
        HWND m = waitMain(5);
        DWORD pid = 0;
        GetWindowThreadProcessId(m, &pid);
        HANDLE proc = OpenProcess(SYNCHRONIZE, FALSE, pid);
        if (!proc) failWith("cannot open the program's process");
        LARGE_INTEGER f, t0, t1;
        QueryPerformanceFrequency(&f);
        QueryPerformanceCounter(&t0);
        PostMessageW(m, WM_CLOSE, 0, 0);
        DWORD w = WaitForSingleObject(proc, 60000);
        QueryPerformanceCounter(&t1);
        CloseHandle(proc);
        if (w != WAIT_OBJECT_0) failWith("the program did not end within 60 s");
        std::printf("close %.1f ms\n",
                    1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(f.QuadPart));
    } else if (c == "time-paint") {
        // time-paint N: N full repaints of the window (invalidate + paint
        // now, which waits for the window's WM_PAINT); the mean and the worst.
        int n = a.size() > 1 ? number(a[1]) : 50;
        HWND m = waitMain(5);
        LARGE_INTEGER f, t0, t1;
        QueryPerformanceFrequency(&f);
        double total = 0, worst = 0;
        for (int i = 0; i < n; ++i) {
            QueryPerformanceCounter(&t0);
            RedrawWindow(m, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            QueryPerformanceCounter(&t1);
            double d = 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(f.QuadPart);
            total += d;
            if (d > worst) worst = d;
        }
        std::printf("paint mean %.2f ms, worst %.2f ms (%d)\n", total / n, worst, n);
    } else if (c == "time-resize") {
        // time-resize N: N resizes of the window between its size and 90 %
        // of it; SetWindowPos waits for the window's WM_SIZE, so each time
        // is Wine's resize of the window with the layout pass inside (the
        // repaint it asks for comes later); the pass alone is what the
        // window measured itself (its layout-time message). Median and worst.
        // time-resize N W2 H2: between its size and W2 x H2 instead (a step
        // of one kind: only the height, across a band of the layout).
        int n = a.size() > 1 ? number(a[1]) : 40;
        HWND m = waitMain(5);
        RECT r;
        GetWindowRect(m, &r);
        int w = r.right - r.left, h = r.bottom - r.top;
        int w2 = a.size() > 3 ? number(a[2]) : w * 90 / 100, h2 = a.size() > 3 ? number(a[3]) : h * 90 / 100;
        LARGE_INTEGER f, t0, t1;
        QueryPerformanceFrequency(&f);
        std::vector<double> times, passes;
        constexpr UINT kLayoutTime = WM_APP + 0x46;
        for (int i = 0; i < n; ++i) {
            bool back = i % 2;
            QueryPerformanceCounter(&t0);
            SetWindowPos(m, nullptr, 0, 0, back ? w : w2, back ? h : h2, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
            QueryPerformanceCounter(&t1);
            times.push_back(1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(f.QuadPart));
            passes.push_back(static_cast<double>(SendMessageW(m, kLayoutTime, 0, 0)) / 1000.0);
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        std::sort(times.begin(), times.end());
        std::sort(passes.begin(), passes.end());
        std::printf("resize with its layout: median %.2f ms, worst %.2f ms; the layout pass: median %.2f ms, worst %.2f ms (%d)\n",
                    times[times.size() / 2], times.back(), passes[passes.size() / 2], passes.back(), n);
    } else if (c == "maximize") {
        // The program starts maximised, and `size` leaves it so: restored
        // first, or SW_MAXIMIZE would keep the size `size` gave it.
        HWND m = waitMain(5);
        if (IsZoomed(m)) ShowWindow(m, SW_RESTORE);
        ShowWindow(m, SW_MAXIMIZE);
    } else if (c == "mouse-move" || c == "mouse-click") {
        // The mouse as the window sees it, in client coordinates: posted
        // moves, presses and releases of the left button.
        need(a, 2, "mouse-move X Y");
        HWND m = waitMain(5);
        LPARAM at = MAKELPARAM(number(a[1]), number(a[2]));
        PostMessageW(m, WM_MOUSEMOVE, 0, at);
        if (c == "mouse-click") {
            PostMessageW(m, WM_LBUTTONDOWN, MK_LBUTTON, at);
            PostMessageW(m, WM_LBUTTONUP, 0, at);
        }
    } else if (c == "mouse-drag") {
        need(a, 4, "mouse-drag X1 Y1 X2 Y2");
        HWND m = waitMain(5);
        int x1 = number(a[1]), y1 = number(a[2]), x2 = number(a[3]), y2 = number(a[4]);
        PostMessageW(m, WM_MOUSEMOVE, 0, MAKELPARAM(x1, y1));
        PostMessageW(m, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x1, y1));
        for (int i = 1; i <= 8; ++i)
            PostMessageW(m, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x1 + (x2 - x1) * i / 8, y1 + (y2 - y1) * i / 8));
        PostMessageW(m, WM_LBUTTONUP, 0, MAKELPARAM(x2, y2));
    } else if (c == "wheel") {
        // WM_MOUSEWHEEL carries screen coordinates.
        need(a, 3, "wheel X Y DELTA");
        HWND m = waitMain(5);
        POINT p{number(a[1]), number(a[2])};
        ClientToScreen(m, &p);
        PostMessageW(m, WM_MOUSEMOVE, 0, MAKELPARAM(number(a[1]), number(a[2])));
        PostMessageW(m, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<short>(number(a[3]))), MAKELPARAM(p.x, p.y));
    } else {
        failWith("unknown command " + c);
    }
}

// Splits at spaces and tabs outside quotes, so that type 1001 "a b" gives three arguments. The
// flag any records that quotes were seen, which is what lets "" stand for an empty argument.
Args split(const std::string& line) {
    Args out;
    std::string cur;
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char ch = line[i];
        if (ch == '"') {
            quoted = !quoted;
            any = true;
        } else if (ch == '\\' && quoted && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            // Within quotes a backslash escapes a quote or another backslash. Before other
            // characters, and outside quotes, it is an ordinary character, so an unquoted C:\tmp
            // stays whole.
            cur += line[++i];
        } else if (!quoted && (ch == ' ' || ch == '\t')) {
            if (any || !cur.empty()) out.push_back(cur);
            cur.clear();
            any = false;
        } else if (!quoted && ch == '#' && cur.empty() && !any) {
            // A # counts as a comment just at the start of a word; a#b is kept as it is.
            break;
        } else {
            cur += ch;
        }
    }
    // The last word has no space after it to push it out.
    if (any || !cur.empty()) out.push_back(cur);
    return out;
}

int script(const std::string& path) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (path != "-") {
        file.open(vt::wide(path).c_str());
        if (!file) {
            std::fprintf(stderr, "uidriver: cannot read %s\n", path.c_str());
            return 1;
        }
        in = &file;
    }
    std::string line;
    int n = 0;
    while (std::getline(*in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Args a = split(line);
        if (a.empty()) continue;
        try {
            run(a);
            noteStatus();
            std::fflush(stdout);
        } catch (const Failure& f) {
            std::fprintf(stderr, "uidriver: line %d (%s): %s\n", n, line.c_str(), f.text.c_str());
            return 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "uidriver: line %d (%s): %s\n", n, line.c_str(), e.what());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The driver reads and writes the program's client pixels: it must not
    // be handed coordinates scaled for a DPI-unaware process.
    SetProcessDPIAware();
    Args all = vt::commandLine(argc, argv);
    Args a(all.begin() + (all.empty() ? 0 : 1), all.end());
    if (a.empty()) {
        std::fprintf(stderr, "usage: uidriver COMMAND ARGS... | uidriver script FILE\n");
        return 2;
    }
    if (a[0] == "script") return script(a.size() > 1 ? a[1] : "-");
    try {
        run(a);
        noteStatus();
    } catch (const Failure& f) {
        std::fprintf(stderr, "uidriver: %s\n", f.text.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "uidriver: %s\n", e.what());
        return 1;
    }
    return 0;
}
