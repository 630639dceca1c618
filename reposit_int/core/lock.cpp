// SPDX-License-Identifier: Apache-2.0
// The process lock: a plain exclusive lock of the platform with an owner and a hold count on
// top, which makes it reentrant.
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
    owner.store(no_thread, std::memory_order_relaxed);
    unlock_native();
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
