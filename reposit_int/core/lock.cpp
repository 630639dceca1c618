// SPDX-License-Identifier: Apache-2.0
// The process lock: a plain exclusive lock of the platform with an owner and a hold count on
// top, which makes it reentrant, and a thread-exit hook that frees it when its thread ends
// still holding it.
#include "core/lock.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace rp::process_lock {

namespace {

#ifdef _WIN32

// A slim reader/writer lock taken exclusively: no kernel object, nothing to create or free.
using thread_id = DWORD;
constexpr thread_id no_thread = 0; // no thread has the identifier 0
constinit SRWLOCK native = SRWLOCK_INIT;

thread_id this_thread() noexcept {
    return GetCurrentThreadId();
}
bool same(thread_id a, thread_id b) noexcept {
    return a == b;
}
void lock_native() noexcept {
    AcquireSRWLockExclusive(&native);
}
void unlock_native() noexcept {
    ReleaseSRWLockExclusive(&native);
}

// The thread-exit hook: a fiber-local slot whose callback runs as a thread ends, on that
// thread, for a value that is not null. Made by the first rp_lock, under the lock; a thread's
// value, once set, stays set (see hold_beyond_the_call).
constinit DWORD exit_slot = FLS_OUT_OF_INDEXES;
void WINAPI thread_ends(void* armed) noexcept;

void arm_exit_hook() noexcept {
    if (exit_slot == FLS_OUT_OF_INDEXES)
        exit_slot = FlsAlloc(thread_ends);
    if (exit_slot != FLS_OUT_OF_INDEXES && !FlsGetValue(exit_slot))
        FlsSetValue(exit_slot, &exit_slot);
}

// A process has a few thousand slots, and a host may load and unload copies of the library
// again and again: an unloaded library gives its slot back, and with it a callback that would
// point into code no longer mapped.
[[gnu::destructor]] void give_back_exit_slot() noexcept {
    if (exit_slot != FLS_OUT_OF_INDEXES)
        FlsFree(exit_slot);
    exit_slot = FLS_OUT_OF_INDEXES;
}

#else

using thread_id = pthread_t;
constexpr thread_id no_thread{}; // a thread's identifier is the address of its record
constinit pthread_mutex_t native = PTHREAD_MUTEX_INITIALIZER;

thread_id this_thread() noexcept {
    return pthread_self();
}
bool same(thread_id a, thread_id b) noexcept {
    return pthread_equal(a, b) != 0;
}
void lock_native() noexcept {
    pthread_mutex_lock(&native);
}
void unlock_native() noexcept {
    pthread_mutex_unlock(&native);
}

// The thread-exit hook: a key whose destructor runs as a thread ends, on that thread, for a
// value that is not null. Made by the first rp_lock, under the lock; deleted when the library
// is unloaded (below). A thread's value, once set, stays set (see hold_beyond_the_call).
constinit pthread_key_t exit_key{};
constinit bool exit_key_made = false;
void thread_ends(void* armed) noexcept;

void arm_exit_hook() noexcept {
    if (!exit_key_made)
        exit_key_made = pthread_key_create(&exit_key, thread_ends) == 0;
    if (exit_key_made && !pthread_getspecific(exit_key))
        pthread_setspecific(exit_key, &exit_key);
}

// A process has few keys (1,024 with glibc), and a host may load and unload copies of the
// library again and again (the Python package gives each closed repository's copy back): an
// unloaded library gives its key back, and with it a destructor that would point into code no
// longer mapped.
[[gnu::destructor]] void give_back_exit_key() noexcept {
    if (exit_key_made)
        pthread_key_delete(exit_key);
    exit_key_made = false;
}

#endif

// The thread that holds the lock, or no_thread. Only the holder writes it, while it holds the
// native lock, so a thread that reads its own identifier here does hold the lock; any other
// value, however stale, tells it that it does not. Relaxed order suffices for that.
constinit std::atomic<thread_id> owner{no_thread};

// How many times the owner holds the lock; only the owner touches it.
constinit int holds = 0;

bool owned_by(thread_id thread) noexcept {
    return same(owner.load(std::memory_order_relaxed), thread);
}

// Frees the lock, the owner's every hold at once.
void let_go() noexcept {
    holds = 0;
    owner.store(no_thread, std::memory_order_relaxed);
    unlock_native();
}

// A thread that ends holding the lock lets go of it as it ends, while its identifier is still
// its own: otherwise the lock would stay held for ever, and a thread created later under the
// same identifier would take itself for the owner and run without waiting.
#ifdef _WIN32
void WINAPI thread_ends(void*) noexcept {
#else
void thread_ends(void*) noexcept {
#endif
    if (owned_by(this_thread()))
        let_go();
}

} // namespace

void acquire() noexcept {
    const thread_id me = this_thread();
    if (owned_by(me)) {
        ++holds;
    } else {
        lock_native();
        owner.store(me, std::memory_order_relaxed);
        holds = 1;
    }
}

void release() noexcept {
    if (!owned_by(this_thread()) || --holds > 0)
        return;
    let_go();
}

// Only a hold that rp_lock took can outlast a call, so only rp_lock arms the hook. It stays
// armed on that thread from then on: asking whether it is armed costs less than setting and
// clearing it at every rp_lock and its last rp_unlock, and a thread that ends without the lock
// finds nothing to let go.
void hold_beyond_the_call() noexcept {
    arm_exit_hook();
}

#ifndef _WIN32

namespace {

// Around fork(): the forking thread takes the lock, so that no other thread is inside the
// library when the process is copied, and each side lets go of it afterwards. The child's one
// thread is the forking thread, under the same identifier, so a hold of rp_lock that it had
// before the fork is still its own.
void before_fork() noexcept {
    acquire();
}
void after_fork() noexcept {
    release();
}

// Registered when the library is loaded; the C library forgets the handlers when it unloads.
[[gnu::constructor]] void watch_forks() noexcept {
    pthread_atfork(before_fork, after_fork, after_fork);
}

} // namespace

#endif

} // namespace rp::process_lock
