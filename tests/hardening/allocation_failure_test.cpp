// SPDX-License-Identifier: Apache-2.0
// Every allocation of a realistic call sequence failing in turn: the k-th alone, and the k-th
// with every later one, each run in a process of its own. Each call must report status 9 or
// give exactly what it gives without the fault; the repository stays sound after every call
// and the heap is back to its baseline after rp_close.
#include "core/consistency.h"
#include "core/state.h"
#include "core/test_hooks.h"
#include "reposit_int/reposit_int.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rp_test::child_result;
using rp_test::run_in_child;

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

// Fails the allocations of the sequence in turn, every other one starting at `first` (the
// two halves are two tests, which run side by side), until one beyond its last; counts what
// became of each fault.
void fail_each_allocation(void (*arm)(long long), long long first) {
    rp_test::set_env("RP_ALLOCATION_DEFS",
                     rp_test::data_path("hardening/files/allocation").c_str());
    const child_result clean =
        run_in_child([] { return run_sequence(rp_test::scratch_path("reference")); });
    ASSERT_TRUE(clean.exited_cleanly) << clean.text;
    const std::vector<std::string> reference = lines_of(clean.text);
    ASSERT_NE(clean.text.find("rp_close live blocks 0 "), std::string::npos) << clean.text;
    ASSERT_EQ(clean.text.find("! "), std::string::npos) << clean.text;

    int counts[3] = {};
    long long k = first;
    for (;; k += 2) {
        const child_result faulty = run_in_child([arm, k] {
            arm(k);
            return run_sequence(rp_test::scratch_path("run" + std::to_string(k)));
        });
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
    std::printf("allocations %lld, %lld, ... %lld of the sequence failed: %d reported, "
                "%d absorbed, %d wrong\n",
                first, first + 2, k - 2, counts[0], counts[1], counts[2]);
    EXPECT_GT(k, 100) << "the sequence makes fewer allocations than expected";
}

TEST(AllocationFailure, OnlyTheKthFailsForOddK) {
    fail_each_allocation(rp::test_hooks::fail_allocation, 1);
}

TEST(AllocationFailure, OnlyTheKthFailsForEvenK) {
    fail_each_allocation(rp::test_hooks::fail_allocation, 2);
}

TEST(AllocationFailure, TheKthAndAllLaterFailForOddK) {
    fail_each_allocation(rp::test_hooks::fail_allocations_from, 1);
}

TEST(AllocationFailure, TheKthAndAllLaterFailForEvenK) {
    fail_each_allocation(rp::test_hooks::fail_allocations_from, 2);
}

// Reads `file` from `directory` with the `k`-th allocation failing (none for 0): the status,
// the lines handled, the dump and the messages, with the directory's name taken out. The
// message and dump files are `output` with their own endings.
std::string read_with_fault(const std::string& directory, const char* file,
                            const std::string& output, long long k) {
    rp_test::set_env("RP_MIXED_DEFS", directory.c_str());
    const std::string messages = output + ".messages";
    const std::string dump = output + ".dump";
    int status = -1;
    rp_initialize(messages.c_str(), &status);
    rp::test_hooks::fail_allocation(k);
    rp_read("RP_MIXED_DEFS", file, &status);
    const bool reached = !rp::test_hooks::allocation_failure_pending();
    rp::test_hooks::fail_allocation(0);
    std::string text = "status " + std::to_string(status) + " lines " +
                       std::to_string(rp::state.reader.line_counter) +
                       (reached ? "" : " allocation not reached") + "\n";
    int dumped = -1;
    rp_dump(dump.c_str(), 1, 1, 1, &dumped);
    rp_close();
    text += rp_test::read_file(dump) + "----\n" + rp_test::read_file(messages);
    for (std::size_t at; (at = text.find(directory)) != std::string::npos;)
        text.replace(at, directory.size(), "DIR");
    return text;
}

// A read that runs out of memory keeps what a file ending before the failing line would
// have left: the same definitions, objects, attributes, memory figures and messages.
TEST(AllocationFailure, ReadEndsAsIfTheFileEndedBeforeTheLine) {
    const std::string fixture =
        rp_test::read_file(rp_test::data_path("hardening/files/allocation/mixed.def"));
    const std::string fixtures = rp_test::data_path("hardening/files/allocation");
    int stopped_inside = 0;
    for (long long k = 1;; ++k) {
        const child_result faulty = run_in_child([&] {
            return read_with_fault(fixtures, "mixed.def",
                                   rp_test::scratch_path("fault" + std::to_string(k)), k);
        });
        ASSERT_TRUE(faulty.exited_cleanly) << faulty.text;
        const std::string first_line = faulty.text.substr(0, faulty.text.find('\n'));
        if (first_line.ends_with("allocation not reached"))
            break;
        // The same file cut after the lines that were handled, read without a fault.
        const std::size_t lines = std::stoul(faulty.text.substr(faulty.text.find("lines ") + 6));
        std::size_t end = 0;
        for (std::size_t line = 0; line < lines; ++line)
            end = fixture.find('\n', end) + 1;
        const std::string cut_dir = rp_test::scratch_path("cut" + std::to_string(k));
        std::filesystem::create_directories(cut_dir);
        rp_test::write_file(cut_dir + "/mixed.def", fixture.substr(0, end));
        const child_result cut = run_in_child(
            [&] { return read_with_fault(cut_dir, "mixed.def", cut_dir + "/read", 0); });
        ASSERT_TRUE(cut.exited_cleanly) << cut.text;
        // A fault the indexes absorbed leaves the whole file read, status and all.
        const bool reported = first_line.starts_with("status 9");
        const std::size_t kept = reported ? faulty.text.find('\n') : 0;
        EXPECT_EQ(faulty.text.substr(kept), cut.text.substr(reported ? cut.text.find('\n') : 0))
            << "allocation " << k;
        stopped_inside += reported && lines > 0;
    }
    EXPECT_GT(stopped_inside, 10) << "few faults came inside the file";
}

} // namespace
