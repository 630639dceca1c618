// Every allocation of a realistic call sequence failing in turn: the k-th alone, and the k-th
// with every later one, each run in a process of its own. Each call must report status 9 or
// give exactly what it gives without the fault; the repository stays sound after every call
// and the heap is back to its baseline after rp_close.
#include "core/consistency.h"
#include "core/test_hooks.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one run of the sequence gave: one line per call, then the checks at the end.
class trace {
  public:
    // Records a call's status and outputs, and then whatever the consistency check finds.
    void call(const std::string& name, int status, const std::string& outputs = {}) {
        lines_.push_back(name + " status " + std::to_string(status) + outputs);
        for (const std::string& problem : rp::consistency_problems())
            lines_.push_back("! after " + name + ": " + problem);
    }
    void note(const std::string& line) { lines_.push_back(line); }

    // Handles as the order in which the run first saw them, so that runs compare.
    std::string handle(const void* object) {
        if (!object)
            return " null";
        if (object == reinterpret_cast<const void*>(-1))
            return " unset";
        for (std::size_t i = 0; i < handles_.size(); ++i)
            if (handles_[i] == object)
                return " h" + std::to_string(i);
        handles_.push_back(object);
        return " h" + std::to_string(handles_.size() - 1);
    }

    std::string text() const {
        std::string all;
        for (const std::string& line : lines_)
            all += line + "\n";
        return all;
    }

  private:
    std::vector<std::string> lines_;
    std::vector<const void*> handles_;
};

template <class Value> std::string listed(const Value* values, int count) {
    std::ostringstream text;
    text.precision(17);
    for (int i = 0; i < count; ++i)
        text << ' ' << values[i];
    return text.str();
}

std::string file_digest(const std::string& path) {
    return " file " + std::to_string(std::hash<std::string>{}(rp_test::read_file(path)));
}

// The sequence an engine runs: start, a failing delete, three definition files, an instance
// grown object by object, values stored, sized, read back and queried, a dump and the end.
std::string run_sequence(const std::string& files) {
    trace out;
    int status = -1;
    const std::string messages = files + ".messages";
    const std::string dump = files + ".dump";
    rp_initialize(messages.c_str(), &status);
    out.call("rp_initialize", status);
    rp_delete("Nobody", &status);
    out.call("rp_delete", status);
    for (const char* file : {"templates.def", "accesses.def", "instance.def"}) {
        rp_read("RP_ALLOCATION_DEFS", file, &status);
        out.call(std::string("rp_read ") + file, status);
    }

    rp_object* root = nullptr;
    rp_new("Run", "Pump", &root, &status);
    out.call("rp_new", status, out.handle(root));
    rp_object* stages[2] = {nullptr, nullptr};
    rp_object* blade = nullptr;
    for (rp_object*& stage : stages) {
        rp_allocate("Run", "Stage", &root, &stage, &status);
        out.call("rp_allocate Stage", status, out.handle(stage));
    }
    rp_allocate("Run", "Blade", &stages[1], &blade, &status);
    out.call("rp_allocate Blade", status, out.handle(blade));
    rp_allocate("Run", "Motor", &root, &blade, &status);
    out.call("rp_allocate Motor", status, out.handle(blade));

    const int ints[] = {2, 7, 1, 30, 60, 90};
    const int int_counts[] = {3};
    const double reals[] = {12.5, 0.1, 0.2, 0.3, 0.4, 1.5};
    const int real_counts[] = {1, 3};
    const char chars[] = "pump";
    const int char_counts[] = {4};
    for (const char* instance : {"Run", "Filed"}) {
        rp_putdata(instance, "All", 6, ints, 1, int_counts, 6, reals, 2, real_counts, 4, chars, 1,
                   char_counts, &status);
        out.call(std::string("rp_putdata ") + instance, status);
    }

    int sizes[6] = {};
    rp_getsize("Run", "All", &sizes[0], &sizes[1], &sizes[2], &sizes[3], &sizes[4], &sizes[5],
               &status);
    out.call("rp_getsize", status, listed(sizes, 6));
    int got_ints[8], got_int_counts[4], got_real_counts[4], got_char_counts[4];
    double got_reals[8];
    char got_chars[8];
    rp_getdata("Run", "All", 8, got_ints, 4, got_int_counts, 8, got_reals, 4, got_real_counts, 8,
               got_chars, 4, got_char_counts, &status);
    out.call("rp_getdata", status,
             listed(got_ints, 8) + listed(got_int_counts, 4) + listed(got_reals, 8) +
                 listed(got_real_counts, 4) + listed(got_chars, 8) + listed(got_char_counts, 4));

    rp_object* found[3] = {};
    int n_found = -1;
    rp_query("Run", "Stage", &root, 3, found, &n_found, &status);
    out.call("rp_query", status,
             " " + std::to_string(n_found) + out.handle(found[0]) + out.handle(found[1]) +
                 out.handle(found[2]));

    rp_dump(dump.c_str(), 1, 1, 1, &status);
    out.call("rp_dump", status, file_digest(dump));
    const bool fault_to_come = rp::test_hooks::allocation_failure_pending();
    rp_close();
    out.note("rp_close live blocks " + std::to_string(rp::test_hooks::live_blocks()) +
             file_digest(messages));
    out.note(fault_to_come ? "allocation not reached" : "end");
    return out.text();
}

struct child_result {
    bool exited_cleanly;
    std::string text;
};

// Runs the sequence in a child process with the allocation hook armed by `arm`; the child's
// trace comes back through a pipe.
child_result run_in_child(const std::function<void()>& arm, const std::string& files) {
    int channel[2];
    if (pipe(channel) != 0)
        return {false, "no pipe"};
    std::fflush(nullptr); // nothing buffered is written twice
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        arm();
        const std::string text = run_sequence(files);
        bool written = true;
        for (std::size_t at = 0; written && at < text.size();) {
            const ssize_t put = write(channel[1], text.data() + at, text.size() - at);
            written = put > 0;
            at += written ? static_cast<std::size_t>(put) : 0;
        }
        close(channel[1]);
        // A normal exit, so that the leak checkers look at this process too.
        std::exit(written ? 0 : 3);
    }
    close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(channel[0]);
    int wait_status = 0;
    const bool waited = child > 0 && waitpid(child, &wait_status, 0) == child;
    return {waited && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0, text};
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

enum class outcome { reported, absorbed, wrong };

// Compares a run with the fault-free one: up to the first call that differs, every call gave
// what it gives without the fault; that call must have reported status 9.
outcome judge(const std::vector<std::string>& reference, const std::vector<std::string>& run) {
    for (const std::string& line : run)
        if (line.starts_with("! "))
            return outcome::wrong;
    for (std::size_t i = 0; i < reference.size() && i < run.size(); ++i) {
        if (run[i] == reference[i])
            continue;
        if (run[i].starts_with("rp_close"))
            return outcome::wrong;
        return run[i].find(" status 9") != std::string::npos ? outcome::reported : outcome::wrong;
    }
    return run.size() == reference.size() ? outcome::absorbed : outcome::wrong;
}

// Fails the allocations of the sequence in turn until one beyond its last, and counts what
// became of each fault.
void fail_each_allocation(void (*arm)(long long)) {
    rp_test::set_env("RP_ALLOCATION_DEFS",
                     rp_test::data_path("hardening/files/allocation").c_str());
    const child_result clean = run_in_child([] {}, rp_test::scratch_path("reference"));
    ASSERT_TRUE(clean.exited_cleanly) << clean.text;
    const std::vector<std::string> reference = lines_of(clean.text);
    ASSERT_NE(clean.text.find("rp_close live blocks 0 "), std::string::npos) << clean.text;
    ASSERT_EQ(clean.text.find("! "), std::string::npos) << clean.text;

    int counts[3] = {};
    long long k = 1;
    for (;; ++k) {
        const child_result faulty =
            run_in_child([arm, k] { arm(k); }, rp_test::scratch_path("run" + std::to_string(k)));
        ASSERT_TRUE(faulty.exited_cleanly) << "allocation " << k << "\n" << faulty.text;
        const std::vector<std::string> run = lines_of(faulty.text);
        ASSERT_FALSE(run.empty()) << "allocation " << k;
        if (run.back() == "allocation not reached")
            break;
        ASSERT_NE(faulty.text.find("rp_close live blocks 0 "), std::string::npos)
            << "allocation " << k << "\n"
            << faulty.text;
        const outcome result = judge(reference, run);
        ++counts[static_cast<int>(result)];
        EXPECT_NE(result, outcome::wrong) << "allocation " << k << "\nwithout the fault:\n"
                                          << clean.text << "with it:\n"
                                          << faulty.text;
    }
    std::printf("%lld allocations: %d reported, %d absorbed, %d wrong\n", k - 1, counts[0],
                counts[1], counts[2]);
    EXPECT_GT(k, 100) << "the sequence makes fewer allocations than expected";
}

TEST(AllocationFailure, OnlyTheKthFails) {
    fail_each_allocation(rp::test_hooks::fail_allocation);
}

TEST(AllocationFailure, TheKthAndAllLaterFail) {
    fail_each_allocation(rp::test_hooks::fail_allocations_from);
}

} // namespace
