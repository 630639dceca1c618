// SPDX-License-Identifier: Apache-2.0
// Threads calling in at once, through both families: each on instances of its own, all on one
// shared instance under rp_lock. What they leave equals a serialized run of the same calls.
// Also what rp_lock keeps out, and a fork while the lock is held.
#include "core/consistency.h"
#include "core/test_hooks.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

constexpr int workers = 4;
constexpr int rounds = 120;
constexpr int items = 2;

// The arrays of one transfer through the access All (no Realarray, so no real counts).
struct transfer {
    std::vector<int> ints, int_counts;
    std::vector<double> reals;
    std::string chars;
    std::vector<int> char_counts;
    bool operator==(const transfer&) const = default;
};

template <class Elements> int count_of(const Elements& v) {
    return static_cast<int>(v.size());
}

// What worker `w` stores in round `k`: the Intarrays' length moves with the round, so that the
// instances differ in memory as well as in values.
transfer values_of(int w, int k) {
    const int length = 1 + k % 4;
    transfer v;
    v.ints.push_back(k);
    for (int i = 0; i < items; ++i) {
        v.ints.push_back(w * 1000 + k * 2 + i);
        for (int e = 0; e < length; ++e)
            v.ints.push_back(w * 100000 + k * 10 + e);
        v.int_counts.push_back(length);
        v.reals.push_back(w + k / 8.0 + i);
    }
    v.chars = "w" + std::to_string(w) + "r" + std::to_string(k);
    v.char_counts.push_back(count_of(v.chars));
    return v;
}

// Arrays of the sizes of `v`, holding what no retrieval writes.
transfer sized_like(const transfer& v) {
    return {std::vector<int>(v.ints.size(), -5), std::vector<int>(v.int_counts.size(), -5),
            std::vector<double>(v.reals.size(), -5.0), std::string(v.chars.size(), '#'),
            std::vector<int>(v.char_counts.size(), -5)};
}

std::string instance_name(int w, int k) {
    return "W" + std::to_string(w) + "_" + std::to_string(k);
}

// Each third instance is deleted in the round after it was made; the last one stays.
bool survives(int k) {
    return k % 3 != 0 || k == rounds - 1;
}

std::vector<std::int64_t> wide(const std::vector<int>& v) {
    return {v.begin(), v.end()};
}

void narrow(const std::vector<std::int64_t>& from, std::vector<int>& to) {
    for (std::size_t i = 0; i < from.size(); ++i)
        to[i] = static_cast<int>(from[i]);
}

// The calls of one worker, through the rp_ entry points or the Fortran-callable ones. Each
// returns the status, or for rp_new and rp_allocate the handle (null on failure).
class caller {
  public:
    explicit caller(bool fortran) : fortran_(fortran) {}

    rp_object* create(const std::string& name) const {
        rp_object* root = nullptr;
        if (fortran_) {
            std::int64_t status = -1;
            RPNEW(name.data(), "Part", &root, &status, name.size(), 4);
            return status == 0 ? root : nullptr;
        }
        int status = -1;
        rp_new(name.c_str(), "Part", &root, &status);
        return status == 0 ? root : nullptr;
    }

    rp_object* allocate(const std::string& name, rp_object* parent) const {
        rp_object* item = nullptr;
        if (fortran_) {
            std::int64_t status = -1;
            RPALLO(name.data(), "Item", &parent, &item, &status, name.size(), 4);
            return status == 0 ? item : nullptr;
        }
        int status = -1;
        rp_allocate(name.c_str(), "Item", &parent, &item, &status);
        return status == 0 ? item : nullptr;
    }

    int put(const std::string& name, const std::string& access, const transfer& v) const {
        if (fortran_) {
            std::vector<std::int64_t> ints = wide(v.ints), int_counts = wide(v.int_counts),
                                      char_counts = wide(v.char_counts);
            std::vector<double> reals = v.reals;
            std::string chars = v.chars;
            std::int64_t n_ints = count_of(v.ints), n_int_counts = count_of(v.int_counts),
                         n_reals = count_of(reals), n_real_counts = 0, n_chars = count_of(chars),
                         n_char_counts = count_of(v.char_counts), status = -1;
            RPPUTD(name.data(), access.data(), &n_ints, ints.data(), &n_int_counts,
                   int_counts.data(), &n_reals, reals.data(), &n_real_counts, nullptr, &n_chars,
                   chars.data(), &n_char_counts, char_counts.data(), &status, name.size(),
                   access.size(), chars.size());
            return static_cast<int>(status);
        }
        int status = -1;
        rp_putdata(name.c_str(), access.c_str(), count_of(v.ints), v.ints.data(),
                   count_of(v.int_counts), v.int_counts.data(), count_of(v.reals), v.reals.data(),
                   0, nullptr, count_of(v.chars), v.chars.data(), count_of(v.char_counts),
                   v.char_counts.data(), &status);
        return status;
    }

    int get(const std::string& name, const std::string& access, transfer& v) const {
        if (fortran_) {
            std::vector<std::int64_t> ints(v.ints.size()), int_counts(v.int_counts.size()),
                char_counts(v.char_counts.size());
            std::int64_t n_ints = count_of(v.ints), n_int_counts = count_of(v.int_counts),
                         n_reals = count_of(v.reals), n_real_counts = 0,
                         n_chars = count_of(v.chars), n_char_counts = count_of(v.char_counts),
                         status = -1;
            RPGETD(name.data(), access.data(), &n_ints, ints.data(), &n_int_counts,
                   int_counts.data(), &n_reals, v.reals.data(), &n_real_counts, nullptr, &n_chars,
                   v.chars.data(), &n_char_counts, char_counts.data(), &status, name.size(),
                   access.size(), v.chars.size());
            narrow(ints, v.ints);
            narrow(int_counts, v.int_counts);
            narrow(char_counts, v.char_counts);
            return static_cast<int>(status);
        }
        int status = -1;
        rp_getdata(name.c_str(), access.c_str(), count_of(v.ints), v.ints.data(),
                   count_of(v.int_counts), v.int_counts.data(), count_of(v.reals), v.reals.data(),
                   0, nullptr, count_of(v.chars), v.chars.data(), count_of(v.char_counts),
                   v.char_counts.data(), &status);
        return status;
    }

    // The six sizes of All for the instance, then the status.
    std::vector<int> sizes(const std::string& name) const {
        if (fortran_) {
            std::vector<std::int64_t> s(7, -1);
            RPGETS(name.data(), "All", &s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], name.size(),
                   3);
            return {s.begin(), s.end()};
        }
        std::vector<int> s(7, -1);
        rp_getsize(name.c_str(), "All", &s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6]);
        return s;
    }

    int remove(const std::string& name) const {
        if (fortran_) {
            std::int64_t status = -1;
            RPDELE(name.data(), &status, name.size());
            return static_cast<int>(status);
        }
        int status = -1;
        rp_delete(name.c_str(), &status);
        return status;
    }

    int dump(const std::string& path) const {
        if (fortran_) {
            std::int64_t yes = 1, status = -1;
            RPDUMP(path.data(), &yes, &yes, &yes, &status, path.size());
            return static_cast<int>(status);
        }
        int status = -1;
        rp_dump(path.c_str(), 1, 1, 1, &status);
        return status;
    }

    // Adds 1 to the round number of the shared instance: a getdata and a putdata that no
    // other thread may come between.
    bool increment_shared() const {
        fortran_ ? RPLOCK() : rp_lock();
        transfer counter{{-5}, {}, {}, {}, {}};
        bool done = get("Shared", "Counter", counter) == 0;
        ++counter.ints[0];
        done = done && put("Shared", "Counter", counter) == 0;
        fortran_ ? RPUNLK() : rp_unlock();
        return done;
    }

  private:
    bool fortran_;
};

// What went wrong in a worker, as its threads cannot assert.
struct outcome {
    int failures = 0;
    std::string first;
    void check(bool ok, const std::string& what) {
        if (!ok && failures++ == 0)
            first = what;
    }
};

// One worker's rounds: an instance made, grown, filled, read back, sized; the shared counter
// incremented; every third instance deleted a round later; one dump half-way.
void work(int w, outcome& out) {
    const caller calls(w % 2 == 1);
    for (int k = 0; k < rounds; ++k) {
        const std::string name = instance_name(w, k);
        const std::string at = name + ": ";
        rp_object* root = calls.create(name);
        out.check(root != nullptr, at + "not created");
        for (int i = 0; i < items; ++i)
            out.check(calls.allocate(name, root) != nullptr, at + "Item not allocated");
        const transfer v = values_of(w, k);
        out.check(calls.put(name, "All", v) == 0, at + "not stored");
        transfer back = sized_like(v);
        out.check(calls.get(name, "All", back) == 0 && back == v, at + "not read back as stored");
        const std::vector<int> sizes{count_of(v.ints),
                                     count_of(v.int_counts),
                                     count_of(v.reals),
                                     0,
                                     count_of(v.chars),
                                     count_of(v.char_counts),
                                     0};
        out.check(calls.sizes(name) == sizes, at + "sizes differ");
        out.check(calls.increment_shared(), at + "shared counter not incremented");
        if (k > 0 && !survives(k - 1))
            out.check(calls.remove(instance_name(w, k - 1)) == 0, at + "previous not deleted");
        if (k == rounds / 2)
            out.check(calls.dump(rp_test::scratch_path("worker" + std::to_string(w) + ".dump")) ==
                          0,
                      at + "no dump");
    }
}

// The library with parts.def read and the shared instance made, as each run starts.
void start() {
    rp_test::set_env("RP_THREADS_DATA", rp_test::data_path("threads").c_str());
    int status = -1;
    rp_initialize(rp_test::scratch_path("messages.txt").c_str(), &status);
    ASSERT_EQ(status, 0);
    rp_read("RP_THREADS_DATA", "parts.def", &status);
    ASSERT_EQ(status, 0);
    rp_object* root = nullptr;
    rp_new("Shared", "Part", &root, &status);
    ASSERT_EQ(status, 0);
    const int zero = 0;
    rp_putdata("Shared", "Counter", 1, &zero, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
               nullptr, &status);
    ASSERT_EQ(status, 0);
}

int shared_count() {
    int round = -1, status = -1;
    rp_getdata("Shared", "Counter", 1, &round, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
               nullptr, &status);
    return status == 0 ? round : -1;
}

// The dump, each definition's block (head to memory line) under its head line, and the total:
// what it shows, whatever order the instances were made in.
std::map<std::string, std::string> dump_blocks(const std::string& file) {
    const std::string path = rp_test::scratch_path(file);
    int status = -1;
    rp_dump(path.c_str(), 1, 1, 1, &status);
    EXPECT_EQ(status, 0);
    std::map<std::string, std::string> blocks;
    std::istringstream lines(rp_test::read_text(path));
    std::string line, head;
    while (std::getline(lines, line)) {
        const bool starts = line.starts_with("Template ") || line.starts_with("Access ") ||
                            line.starts_with("Instance ") || line.starts_with("Total ");
        if (starts)
            head = line;
        if (!head.empty())
            blocks[head] += line + "\n";
        if (line.starts_with("Memory used for "))
            head.clear();
    }
    return blocks;
}

TEST(Threads, ConcurrentCallersLeaveWhatASerializedRunLeaves) {
    start();
    std::vector<outcome> outcomes(workers);
    {
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w)
            threads.emplace_back(work, w, std::ref(outcomes[w]));
        for (std::thread& t : threads)
            t.join();
    }
    for (int w = 0; w < workers; ++w)
        EXPECT_EQ(outcomes[w].failures, 0) << "worker " << w << ": " << outcomes[w].first;

    // Alone again: every instance that should be there is, with its values; the others not.
    const caller c(false);
    for (int w = 0; w < workers; ++w)
        for (int k = 0; k < rounds; ++k) {
            const std::string name = instance_name(w, k);
            rp_object* root = nullptr;
            int status = -1;
            rp_find(name.c_str(), &root, &status);
            ASSERT_EQ(root != nullptr, survives(k)) << name;
            if (!root)
                continue;
            transfer back = sized_like(values_of(w, k));
            EXPECT_EQ(c.get(name, "All", back), 0);
            EXPECT_EQ(back, values_of(w, k)) << name;
        }
    EXPECT_EQ(shared_count(), workers * rounds);
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    const std::map<std::string, std::string> concurrent = dump_blocks("concurrent.dump");
    rp_close();
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0);

    // The same calls, one worker after another on this thread.
    start();
    for (int w = 0; w < workers; ++w) {
        outcome out;
        work(w, out);
        ASSERT_EQ(out.failures, 0) << out.first;
    }
    EXPECT_EQ(dump_blocks("serialized.dump"), concurrent);
    rp_close();
}

// Whether an instance of this name exists.
bool found(const char* name) {
    rp_object* root = nullptr;
    int status = -1;
    rp_find(name, &root, &status);
    return root != nullptr;
}

// A thread that holds rp_lock, twice over, keeps every other thread's call out until its last
// rp_unlock; another thread's rp_unlock does not free it.
TEST(Threads, RpLockKeepsOtherThreadsOutUntilItsLastUnlock) {
    start();
    rp_lock();
    rp_lock();
    std::atomic<bool> calling{false};
    std::thread intruder([&] {
        rp_unlock(); // holds nothing: changes nothing
        calling = true;
        rp_object* root = nullptr;
        int status = -1;
        rp_new("Late", "Part", &root, &status);
    });
    while (!calling)
        std::this_thread::yield();
    for (int turn = 0; turn < 1000; ++turn)
        std::this_thread::yield(); // give the intruder every chance to get in
    EXPECT_FALSE(found("Late"));
    rp_unlock();
    for (int turn = 0; turn < 1000; ++turn)
        std::this_thread::yield();
    EXPECT_FALSE(found("Late"));
    rp_unlock();
    intruder.join();
    EXPECT_TRUE(found("Late"));
    rp_close();
}

// A thread that ends holding rp_lock, twice over and once from Fortran, lets go of it as it
// ends. The thread made next, which often gets the ended thread's identifier, does not take
// itself for the owner: it waits for the lock and holds it as any thread does, keeping another
// thread's call out until it lets go. (Were the lock kept, every call here would wait for ever.)
TEST(Threads, AThreadThatEndsHoldingTheLockLetsGoOfIt) {
    start();
    std::thread([] {
        rp_lock();
        rp_lock();
        RPLOCK();
        rp_object* root = nullptr;
        int status = -1;
        rp_new("Ended", "Part", &root, &status);
    }).join();
    EXPECT_TRUE(found("Ended"));

    std::thread([] { rp_lock(); }).join();
    std::atomic<bool> holding{false}, done{false}, returned{false};
    std::thread holder([&] {
        rp_lock();
        holding = true;
        while (!done)
            std::this_thread::yield();
        rp_unlock();
    });
    while (!holding)
        std::this_thread::yield();
    std::thread intruder([&] {
        rp_object* root = nullptr;
        int status = -1;
        rp_new("Late", "Part", &root, &status);
        returned = true;
    });
    for (int turn = 0; turn < 1000; ++turn)
        std::this_thread::yield(); // give the intruder every chance to get in
    EXPECT_FALSE(returned);
    done = true;
    holder.join();
    intruder.join();
    EXPECT_TRUE(found("Late"));
    rp_close();
}

// One call of each exported function, harmless here: unknown names, no values, no room.
struct entry_call {
    const char* name;
    std::function<void()> call;
};

std::vector<entry_call> every_entry_point(const std::string& dump_path) {
    using i64 = std::int64_t;
    return {
        {"rp_initialize",
         [] {
             int s;
             rp_initialize("", &s);
         }},
        {"rp_close", [] { rp_close(); }},
        {"rp_read",
         [] {
             int s;
             rp_read("RP_THREADS_DATA", "missing.def", &s);
         }},
        {"rp_dump",
         [=] {
             int s;
             rp_dump(dump_path.c_str(), 0, 0, 0, &s);
         }},
        {"rp_new",
         [] {
             rp_object* r;
             int s;
             rp_new("N", "None", &r, &s);
         }},
        {"rp_find",
         [] {
             rp_object* r;
             int s;
             rp_find("N", &r, &s);
         }},
        {"rp_delete",
         [] {
             int s;
             rp_delete("N", &s);
         }},
        {"rp_allocate",
         [] {
             rp_object *p = nullptr, *o = nullptr;
             int s;
             rp_allocate("N", "Item", &p, &o, &s);
         }},
        {"rp_query",
         [] {
             rp_object* p = nullptr;
             int n, s;
             rp_query("N", "Item", &p, 0, nullptr, &n, &s);
         }},
        {"rp_putdata",
         [] {
             int s;
             rp_putdata("N", "All", 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                        nullptr, &s);
         }},
        {"rp_getdata",
         [] {
             int s;
             rp_getdata("N", "All", 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                        nullptr, &s);
         }},
        {"rp_getsize",
         [] {
             int n[6], s;
             rp_getsize("N", "All", n, n + 1, n + 2, n + 3, n + 4, n + 5, &s);
         }},
        {"rp_definitions",
         [] {
             int n, c, s;
             rp_definitions(RP_TEMPLATE, 0, nullptr, 0, nullptr, &n, &c, &s);
         }},
        {"rp_definition",
         [] {
             rp_object* r;
             int l[2], s;
             rp_definition(RP_TEMPLATE, "N", &r, 0, nullptr, l, &s);
         }},
        {"rp_objectname",
         [] {
             int l, s;
             rp_objectname(RP_TEMPLATE, "N", nullptr, 0, nullptr, &l, &s);
         }},
        {"rp_children",
         [] {
             int n, s;
             rp_children(RP_TEMPLATE, "N", nullptr, 0, nullptr, &n, &s);
         }},
        {"rp_attributes",
         [] {
             int n, c, s;
             rp_attributes(RP_TEMPLATE, "N", nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, &n,
                           &c, &s);
         }},
        {"rp_attributedata",
         [] {
             int n, s;
             rp_attributedata(RP_TEMPLATE, "N", nullptr, 0, 0, nullptr, 0, nullptr, 0, nullptr, &n,
                              &s);
         }},
        {"rp_indexes",
         [] {
             int in_use, dropped, rebuilt, s;
             rp_indexes(&in_use, &dropped, &rebuilt, &s);
         }},
        {"rp_makestring", [] { std::free(rp_makestring("ab", 2)); }},
        {"CloneToInt",
         [] {
             i64 a = 1;
             FreeIntClone(1, &a, CloneToInt(1, &a, 1), 0);
         }},
        {"FreeIntClone",
         [] {
             i64 a = 1;
             FreeIntClone(1, &a, nullptr, 0);
         }},
        {"RPINIT",
         [] {
             i64 s;
             RPINIT("", &s, 0);
         }},
        {"RPREAD",
         [] {
             i64 s;
             RPREAD("V", "F", &s, 1, 1);
         }},
        {"RPDUMP",
         [=] {
             i64 no = 0, s;
             RPDUMP(dump_path.data(), &no, &no, &no, &s, dump_path.size());
         }},
        {"RPCLOS", [] { RPCLOS(); }},
        {"RPNEW",
         [] {
             rp_object* r;
             i64 s;
             RPNEW("N", "None", &r, &s, 1, 4);
         }},
        {"RPFIND",
         [] {
             rp_object* r;
             i64 s;
             RPFIND("N", &r, &s, 1);
         }},
        {"RPDELE",
         [] {
             i64 s;
             RPDELE("N", &s, 1);
         }},
        {"RPALLO",
         [] {
             rp_object *p = nullptr, *o = nullptr;
             i64 s;
             RPALLO("N", "Item", &p, &o, &s, 1, 4);
         }},
        {"RPQERY",
         [] {
             rp_object* p = nullptr;
             i64 c = 0, n, s;
             RPQERY("N", "Item", &p, &c, nullptr, &n, &s, 1, 4);
         }},
        {"RPPUTD",
         [] {
             i64 z = 0, s;
             RPPUTD("N", "All", &z, nullptr, &z, nullptr, &z, nullptr, &z, nullptr, &z, nullptr, &z,
                    nullptr, &s, 1, 3, 0);
         }},
        {"RPGETD",
         [] {
             i64 z = 0, s;
             RPGETD("N", "All", &z, nullptr, &z, nullptr, &z, nullptr, &z, nullptr, &z, nullptr, &z,
                    nullptr, &s, 1, 3, 0);
         }},
        {"RPGETS",
         [] {
             i64 n[6], s;
             RPGETS("N", "All", n, n + 1, n + 2, n + 3, n + 4, n + 5, &s, 1, 3);
         }},
        {"rp_save",
         [] {
             int s;
             rp_save("", "Nobody", &s);
         }},
        {"rp_restore",
         [] {
             int s;
             rp_restore("RP_THREADS_DATA", "missing.saved", &s);
         }},
        {"RPSAVE",
         [] {
             i64 s;
             RPSAVE("F", "N", &s, 1, 1);
         }},
        {"RPREST",
         [] {
             i64 s;
             RPREST("V", "F", &s, 1, 1);
         }},
        {"RPLOCK",
         [] {
             RPLOCK();
             RPUNLK();
         }},
        {"rp_lock",
         [] {
             rp_lock();
             rp_unlock();
         }},
    };
}

// What answers at once while another thread holds the lock: the functions of constant data,
// which take no lock, and an unlock from a thread that holds none, which changes nothing.
constexpr const char* at_once[] = {"rp_version",   "rp_status_name", "rp_status_text",
                                   "rp_type_name", "rp_unlock",      "RPUNLK"};

// While a thread holds rp_lock, a call of any exported function from another thread waits
// until the lock is free, but for those that answer at once. The table
// names every function the library exports (gfortran's aliases are the same functions).
TEST(Threads, EveryEntryPointWaitsForTheLock) {
    start();
    const std::vector<entry_call> calls = every_entry_point(rp_test::scratch_path("x.dump"));
    std::istringstream exported(
        rp_test::read_text(rp_test::data_path("fortran/exported_symbols.expected")));
    std::string name;
    while (std::getline(exported, name)) {
        const bool alias = !name.empty() && name.back() == '_';
        const bool constant =
            std::find(std::begin(at_once), std::end(at_once), name) != std::end(at_once);
        const bool in_table = std::any_of(calls.begin(), calls.end(),
                                          [&](const entry_call& c) { return c.name == name; });
        EXPECT_TRUE(name.empty() || alias || constant || in_table) << name << " is not called here";
    }
    std::vector<std::atomic<bool>> calling(calls.size());
    std::vector<std::atomic<bool>> returned(calls.size());
    rp_lock();
    std::vector<std::thread> callers;
    for (std::size_t i = 0; i < calls.size(); ++i)
        callers.emplace_back([&, i] {
            calling[i] = true;
            calls[i].call();
            returned[i] = true;
        });
    for (const std::atomic<bool>& started : calling) // a caller not started yet proves nothing
        while (!started)
            std::this_thread::yield();
    bool answered = false;
    std::thread at_once_caller([&] {
        rp_unlock();
        RPUNLK();
        answered = rp_version() != nullptr && rp_status_name("rp_new", 1) != nullptr &&
                   rp_status_text("rp_new", 1) != nullptr && rp_type_name(RP_TYPE_REAL) != nullptr;
    });
    at_once_caller.join(); // would never return if these waited for the lock
    EXPECT_TRUE(answered);
    for (int turn = 0; turn < 1000; ++turn)
        std::this_thread::yield(); // give every caller the chance to get in
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_FALSE(returned[i]) << calls[i].name << " did not wait for the lock";
    rp_unlock();
    for (std::thread& t : callers)
        t.join();
}

#ifndef _WIN32

// Runs `child` in a forked process, which sends its result through a pipe (a hang ends it by
// SIGALRM, and no answer is a failure); true when it reported success. Not by the exit
// status: under valgrind a forked child's exit reports the blocks of threads that did not
// come along (their stacks stayed behind) as lost.
bool in_child(const std::function<bool()>& child) {
    int answer[2];
    if (pipe(answer) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        close(answer[0]);
        const char result = child() ? '1' : '0';
        _exit(write(answer[1], &result, 1) == 1 ? 0 : 1);
    }
    close(answer[1]);
    char result = '0';
    const bool answered = pid > 0 && read(answer[0], &result, 1) == 1;
    close(answer[0]);
    int how = 0;
    return pid > 0 && waitpid(pid, &how, 0) == pid && answered && result == '1';
}

// Creates an instance and finds it again: the lock is free to this thread.
bool library_answers(const char* name) {
    rp_object* root = nullptr;
    int status = -1;
    rp_new(name, "Part", &root, &status);
    rp_object* found = nullptr;
    rp_find(name, &found, &status);
    return root != nullptr && found == root;
}

// A fork waits for the thread holding the lock, so the child sees that thread's calls complete
// and can call in itself: it does not inherit a lock that nobody would let go of.
TEST(ThreadsFork, ChildOfAForkWhileAnotherThreadHoldsTheLockCanCallIn) {
    start();
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        rp_lock();
        holding = true;
        for (int turn = 0; turn < 1000; ++turn)
            std::this_thread::yield(); // the fork is meant to come now
        rp_object* root = nullptr;
        int status = -1;
        rp_new("FromHolder", "Part", &root, &status);
        rp_unlock();
    });
    while (!holding)
        std::this_thread::yield();
    const bool child_ok =
        in_child([] { return found("FromHolder") && library_answers("FromChild"); });
    holder.join();
    EXPECT_TRUE(child_ok);
    EXPECT_TRUE(library_answers("FromParent"));
    rp_close();
}

// A thread that holds rp_lock across a fork holds it on both sides, and on both sides its
// rp_unlock frees it for other threads.
TEST(ThreadsFork, HoldingRpLockAcrossAForkHoldsItInBothProcesses) {
    start();
    rp_lock();
    auto unlocked_for_another_thread = [] {
        const bool own = library_answers("Nested");
        rp_unlock();
        bool other = false;
        std::thread([&] { other = library_answers("FromThread"); }).join();
        return own && other;
    };
    const bool child_ok = in_child(unlocked_for_another_thread);
    EXPECT_TRUE(child_ok);
    EXPECT_TRUE(unlocked_for_another_thread());
    rp_close();
}

#endif

} // namespace
