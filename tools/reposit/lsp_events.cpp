// SPDX-License-Identifier: Apache-2.0
// The language server's queue of events, the client's reader and the stop signals.
#include "lsp_events.h"

#include <atomic>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <pthread.h>
#endif

namespace reposit_tool {

namespace {

// Messages waiting beyond this hold the reader back.
constexpr std::size_t queued_bytes_held = std::size_t{64} << 20;

} // namespace

void event_queue::push(server_event e) {
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        queued_bytes_ += e.message.body.size();
        events_.push_back(std::move(e));
    }
    ready_.notify_one();
}

server_event event_queue::pop() {
    std::unique_lock<std::mutex> hold(mutex_);
    ready_.wait(hold, [&] { return !events_.empty(); });
    server_event e = std::move(events_.front());
    events_.pop_front();
    queued_bytes_ -= e.message.body.size();
    hold.unlock();
    room_.notify_all();
    return e;
}

bool event_queue::empty() {
    const std::lock_guard<std::mutex> hold(mutex_);
    return events_.empty();
}

void event_queue::wait_for_room(std::size_t bytes) {
    std::unique_lock<std::mutex> hold(mutex_);
    room_.wait(hold, [&] { return queued_bytes_ <= bytes; });
}

void read_messages_into(std::istream& in, const std::shared_ptr<event_queue>& queue) {
    std::thread([&in, queue] {
        // Out of memory here ends the reading as the end of the input would: what follows
        // cannot be framed once a message is lost.
        try {
            for (;;) {
                queue->wait_for_room(queued_bytes_held);
                frame f = read_message(in);
                if (f.what == frame::kind::end)
                    break;
                server_event e;
                e.what = server_event::kind::message;
                e.message = std::move(f);
                queue->push(std::move(e));
            }
        } catch (const std::exception&) {
        }
        try {
            queue->push({});
        } catch (const std::exception&) {
        }
    }).detach();
}

#ifdef _WIN32

namespace {

// The console's handler has no argument of its own: the queue of the one server running.
std::atomic<event_queue*> console_queue{nullptr};

BOOL WINAPI on_console_event(DWORD type) {
    event_queue* const queue = console_queue.load();
    if (!queue)
        return FALSE;
    server_event e;
    e.what = server_event::kind::stop;
    e.signal = type == CTRL_C_EVENT ? 2 : 15;
    queue->push(std::move(e));
    // The process ends as this returns when the console closes: the server is given a few
    // seconds to end its checks and remove its scratch folder first.
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        for (int waited = 0; console_queue.load() && waited < 50; ++waited)
            Sleep(100);
    return TRUE;
}

} // namespace

struct stop_signals::watcher {
    std::shared_ptr<event_queue> queue;
};

stop_signals::stop_signals(std::shared_ptr<event_queue> queue)
    : watcher_(std::make_unique<watcher>(watcher{std::move(queue)})) {
    console_queue.store(watcher_->queue.get());
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

stop_signals::~stop_signals() {
    SetConsoleCtrlHandler(on_console_event, FALSE);
    console_queue.store(nullptr);
}

#else

struct stop_signals::watcher {
    std::shared_ptr<event_queue> queue;
    sigset_t stops{}, before{};
    struct sigaction pipe_before {};
    std::atomic<bool> ending{false};
    std::thread thread;
};

stop_signals::stop_signals(std::shared_ptr<event_queue> queue)
    : watcher_(std::make_unique<watcher>()) {
    watcher& w = *watcher_;
    w.queue = std::move(queue);
    sigemptyset(&w.stops);
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&w.stops, s);
    // Blocked before any thread of the server starts, so that each inherits the mask and
    // only sigwait takes them.
    pthread_sigmask(SIG_BLOCK, &w.stops, &w.before);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &w.pipe_before);
    w.thread = std::thread([&w] {
        for (;;) {
            int s = 0;
            if (sigwait(&w.stops, &s) != 0 || w.ending.load())
                return;
            server_event e;
            e.what = server_event::kind::stop;
            e.signal = s;
            w.queue->push(std::move(e));
        }
    });
}

stop_signals::~stop_signals() {
    watcher& w = *watcher_;
    w.ending.store(true);
    pthread_kill(w.thread.native_handle(), SIGTERM);
    w.thread.join();
    // A stop signal that came while the server ended is still pending: it ends the process
    // as it would have, once unblocked.
    sigaction(SIGPIPE, &w.pipe_before, nullptr);
    pthread_sigmask(SIG_SETMASK, &w.before, nullptr);
}

#endif

} // namespace reposit_tool
