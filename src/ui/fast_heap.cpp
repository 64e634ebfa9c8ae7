// The program's C++ allocations go to a small pool of Win32 heaps, one
// picked per thread. The database load builds its runs on several threads
// at once, and a single process heap serialises every one of those
// millions of small allocations behind one lock: under Wine the load of a
// 1,000-run database took several times longer on eight threads than on
// one. With a heap per thread the lock is almost never contended.
//
// Every block starts with the heap it came from, so a block freed on
// another thread (runs parsed on a worker, freed on the UI thread) goes
// back to its own heap. The heaps live as long as the process; the pool is
// fixed, so threads that come and go (reader tasks, weather fetches) make
// no new heaps.
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <new>

namespace {

constexpr unsigned kHeaps = 8;
// Keeps the alignment operator new promises (16 bytes on x86-64).
constexpr std::size_t kHeader = 16;

HANDLE heaps[kHeaps];
std::atomic<unsigned> nextHeap{0};
thread_local int threadHeap = -1;

HANDLE heapOfThisThread() {
    if (threadHeap < 0) threadHeap = static_cast<int>(nextHeap.fetch_add(1, std::memory_order_relaxed) % kHeaps);
    HANDLE h = __atomic_load_n(&heaps[threadHeap], __ATOMIC_ACQUIRE);
    if (h) return h;
    HANDLE made = HeapCreate(0, 0, 0);
    if (!made) return GetProcessHeap();
    HANDLE expected = nullptr;
    if (__atomic_compare_exchange_n(&heaps[threadHeap], &expected, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        return made;
    HeapDestroy(made);
    return expected;
}

void* take(std::size_t n) {
    HANDLE h = heapOfThisThread();
    void* p = HeapAlloc(h, 0, (n ? n : 1) + kHeader);
    if (!p) return nullptr;
    *static_cast<HANDLE*>(p) = h;
    return static_cast<char*>(p) + kHeader;
}

void give(void* p) noexcept {
    if (!p) return;
    char* block = static_cast<char*>(p) - kHeader;
    HeapFree(*reinterpret_cast<HANDLE*>(block), 0, block);
}

void* takeOrThrow(std::size_t n) {
    for (;;) {
        if (void* p = take(n)) return p;
        std::new_handler h = std::get_new_handler();
        if (!h) throw std::bad_alloc();
        h();
    }
}

}  // namespace

void* operator new(std::size_t n) { return takeOrThrow(n); }
void* operator new[](std::size_t n) { return takeOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return take(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return take(n); }
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }
