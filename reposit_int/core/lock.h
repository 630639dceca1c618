// SPDX-License-Identifier: Apache-2.0
// The process lock: one lock that every exported entry point holds while it runs, so that
// calls from several threads of the host take turns on the one repository. Entry points take it
// through their one guard (core/call_guard.h); only rp_lock, rp_unlock and the fork handlers
// call it directly. It knows nothing of what a call does under it.
//
// The lock is taken again without deadlock by the thread that holds it, so a Fortran entry
// point that calls an rp_ entry point, an entry point that calls another, or a caller holding
// rp_lock all nest. Internal functions take no lock; they run inside an entry point that holds
// it. A new exported function also gets a row in the table of tests/threads, which checks that
// each one waits for a lock another thread holds.
//
// The lock is plain data with constant initialisation: it needs no setting up and works before
// rp_initialize and after rp_close. A thread that ends holding it (a hold of rp_lock never
// let go) frees it as it ends, through a thread-exit hook that rp_lock arms. A process forked while
// another thread holds it waits for it, so the child starts with a repository that no call is
// halfway through and a lock that nobody holds (or that its one thread holds, when the caller held
// rp_lock across the fork).
#pragma once

namespace rp::process_lock {

// Waits until no other thread holds the lock, then holds it once more.
void acquire() noexcept;

// Lets go of one hold of the calling thread; the last one frees the lock. A thread that does
// not hold it changes nothing.
void release() noexcept;

// For rp_lock, once the calling thread holds the lock: the hold may outlast the call, so the
// thread's end, should it come first, frees the lock (its every hold).
void hold_beyond_the_call() noexcept;

// Holds the lock for the lifetime of the guard.
class guard {
  public:
    guard() noexcept { acquire(); }
    ~guard() { release(); }
    guard(const guard&) = delete;
    guard& operator=(const guard&) = delete;
};

} // namespace rp::process_lock
