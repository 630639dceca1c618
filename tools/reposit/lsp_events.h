// SPDX-License-Identifier: Apache-2.0
// What the language server waits for, in one queue: the client's messages, read on a thread
// of their own; the end of a check, from the thread that waits for its process; and a
// signal asking it to stop. The server's own thread takes them one at a time, so that it
// alone holds the documents and writes to the client.
#pragma once

#include "lsp_transport.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>

namespace reposit_tool {

struct server_event {
    enum class kind {
        message,     // `message` from the client
        input_ended, // the client's stream ended
        check_ended, // the check numbered `check` has its answer
        stop,        // `signal` asks the server to end
    };
    kind what = kind::input_ended;
    frame message;
    std::uint64_t check = 0;
    int signal = 0;
};

class event_queue {
  public:
    void push(server_event e);
    // The oldest event, waiting for one.
    server_event pop();
    bool empty();
    // Holds the client's reader while the messages not taken yet hold more than `bytes`, so
    // that a client that writes faster than the server reads costs no more memory than that.
    void wait_for_room(std::size_t bytes);

  private:
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<server_event> events_;
    std::size_t queued_bytes_ = 0;
};

// Reads the client's messages from `in` into `queue` on a thread of its own, until the
// stream ends. The thread is left reading when the server ends first (after exit, with the
// client's stream still open): `in` must live as long as the process, as standard input does.
void read_messages_into(std::istream& in, const std::shared_ptr<event_queue>& queue);

// While it lives, SIGTERM, SIGINT and SIGHUP (on Windows, Ctrl-C, Ctrl-Break and the console
// closing) come to `queue` as stop events instead of ending the process, so that the server
// ends its checks and removes its scratch files first; SIGPIPE is ignored, and a write to a
// client that went away fails instead.
class stop_signals {
  public:
    explicit stop_signals(std::shared_ptr<event_queue> queue);
    ~stop_signals();
    stop_signals(const stop_signals&) = delete;
    stop_signals& operator=(const stop_signals&) = delete;

  private:
    struct watcher;
    std::unique_ptr<watcher> watcher_;
};

} // namespace reposit_tool
