// SPDX-License-Identifier: Apache-2.0
// Saving and restoring when the host fails them, on Linux: every allocation of rp_restore and
// rp_save failing in turn, a file size limit that stops rp_save's writes (as a full disk does)
// and a saved file whose read fails. Each run is a forked process of its own.
#include "core/consistency.h"
#include "core/test_hooks.h"
#include "reposit_int/reposit_int.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using rp_test::read_file;
using rp_test::run_in_child;
using rp_test::scratch_path;

// Starts the library and reads the fixture's templates; `prefix` names the message file.
void start(const std::string& prefix) {
    int status = -1;
    rp_initialize((prefix + ".messages").c_str(), &status);
    rp_test::set_env("RP_SAVED_DEFS", rp_test::data_path("saved/files").c_str());
    rp_test::set_env("RP_SCRATCH", rp_test::scratch_dir().c_str());
    rp_read("RP_SAVED_DEFS", "plant.def", &status);
}

// Two instances with objects, Strings and arrays in place of the fixture's own: what the file
// to restore holds.
void make_instances() {
    int status = -1;
    rp_delete("Filed", &status);
    rp_object *root = nullptr, *unit = nullptr, *part = nullptr;
    for (const char* name : {"P1", "P2"}) {
        rp_new(name, "Plant", &root, &status);
        for (int i = 0; i < 3; ++i)
            rp_allocate(name, "Unit", &root, &unit, &status);
        rp_allocate(name, "Part", &unit, &part, &status);
        const int ints[] = {1, 2, 3, 4, 5}, int_counts[] = {3}, real_counts[] = {2},
                  char_counts[] = {3};
        const double reals[] = {0.5, 1.5, 2.5};
        rp_putdata(name, "All", 5, ints, 1, int_counts, 3, reals, 1, real_counts, 3, "abc", 1,
                   char_counts, &status);
    }
}

std::string dump_text(const std::string& prefix) {
    const std::string path = prefix + ".dump";
    int status = -1;
    rp_dump(path.c_str(), 1, 1, 1, &status);
    return read_file(path);
}

// Closes the library and tells whether it gave every block back.
std::string close_and_count() {
    rp_close();
    return rp::test_hooks::live_blocks() == 0 ? "" : "! blocks left after rp_close\n";
}

std::string problems() {
    std::string text;
    for (const std::string& problem : rp::consistency_problems())
        text += "! " + problem + "\n";
    return text;
}

// One restore of `saved` in a repository that holds an instance already, with the k-th
// allocation failing as `arm` plans it (none for 0). The text says the status and then whether
// the repository is as it was before (on failure) or as the clean restore left it (`restored`).
std::string restore_with_fault(void (*arm)(long long), long long k, const std::string& saved,
                               const std::string& restored) {
    const std::string prefix = scratch_path("restore" + std::to_string(k));
    start(prefix);
    int status = -1;
    rp_object* root = nullptr;
    rp_new("Before", "Plant", &root, &status);
    const std::string before = dump_text(prefix);
    arm(k);
    rp_restore("RP_SCRATCH", saved.c_str(), &status);
    const bool reached = !rp::test_hooks::allocation_failure_pending();
    arm(0);
    const std::string after = dump_text(prefix);
    std::string text = "status " + std::to_string(status) + "\n";
    if (status == RP_STATUS_NO_MEMORY && after != before)
        text += "! a failed restore left something made or charged\n";
    if (status == RP_STATUS_OK && !restored.empty() && after != restored)
        text += "! the restore differs from the one without a fault\n";
    if (status != RP_STATUS_OK && status != RP_STATUS_NO_MEMORY)
        text += "! an unexpected status\n";
    text += problems() + close_and_count();
    return text + (reached ? "reached\n" : "not reached\n");
}

std::string save_with_fault(void (*arm)(long long), long long k, const std::string& reference) {
    const std::string prefix = scratch_path("save" + std::to_string(k));
    start(prefix);
    make_instances();
    const std::string file = prefix + ".saved";
    rp_test::write_file(file, "the earlier file\n");
    int status = -1;
    arm(k);
    rp_save(file.c_str(), nullptr, &status);
    const bool reached = !rp::test_hooks::allocation_failure_pending();
    arm(0);
    std::string text = "status " + std::to_string(status) + "\n";
    const std::string written = read_file(file);
    if (status == RP_STATUS_NO_MEMORY && written != "the earlier file\n")
        text += "! a failed save replaced the earlier file\n";
    if (status == RP_STATUS_OK && !reference.empty() && written != reference)
        text += "! the saved file differs from the one without a fault\n";
    if (status != RP_STATUS_OK && status != RP_STATUS_NO_MEMORY)
        text += "! an unexpected status\n";
    for (const auto& entry : std::filesystem::directory_iterator(rp_test::scratch_dir()))
        if (entry.path().string().ends_with(".saving"))
            text += "! left beside it: " + entry.path().string() + "\n";
    text += problems() + close_and_count();
    return text + (reached ? "reached\n" : "not reached\n");
}

void no_fault(long long) {}

// The file to restore, and the dump a clean restore of it leaves.
struct restore_reference {
    std::string file;
    std::string dump;
};

restore_reference reference_restore() {
    rp_test::scratch_dir(); // made here, once: a child that made it would empty it first
    const rp_test::child_result saved = run_in_child([] {
        start(scratch_path("reference"));
        make_instances();
        int status = -1;
        rp_save(scratch_path("faults.saved").c_str(), nullptr, &status);
        return std::to_string(status) + close_and_count();
    });
    EXPECT_EQ(saved.text, "0");
    const rp_test::child_result clean = run_in_child([] {
        const std::string prefix = scratch_path("clean");
        start(prefix);
        int status = -1;
        rp_object* root = nullptr;
        rp_new("Before", "Plant", &root, &status);
        rp_restore("RP_SCRATCH", "faults.saved", &status);
        return status == 0 ? dump_text(prefix) : std::string();
    });
    EXPECT_TRUE(clean.exited_cleanly);
    return {"faults.saved", clean.text};
}

// Fails each allocation of the call in turn until one beyond its last; every run must give
// status 9 with nothing changed, or exactly what the call gives without the fault.
template <class Run> void fail_each(Run run, void (*arm)(long long)) {
    long long k = 1;
    int reported = 0;
    for (;; ++k) {
        const rp_test::child_result faulty = run_in_child([&] { return run(arm, k); });
        ASSERT_TRUE(faulty.exited_cleanly) << "allocation " << k << "\n" << faulty.text;
        EXPECT_EQ(faulty.text.find("! "), std::string::npos) << "allocation " << k << "\n"
                                                             << faulty.text;
        reported += faulty.text.starts_with("status 9\n");
        if (faulty.text.ends_with("not reached\n"))
            break;
    }
    EXPECT_GT(reported, 0) << "no allocation of the call failed it";
    std::printf("%lld allocations failed in turn, %d reported\n", k - 1, reported);
}

TEST(SavedFaults, EachAllocationOfRestoreFailingLeavesNothingMade) {
    const restore_reference reference = reference_restore();
    ASSERT_FALSE(reference.dump.empty());
    for (void (*arm)(long long) :
         {rp::test_hooks::fail_allocation, rp::test_hooks::fail_allocations_from})
        fail_each(
            [&](void (*plan)(long long), long long k) {
                return restore_with_fault(plan, k, reference.file, reference.dump);
            },
            arm);
}

TEST(SavedFaults, EachAllocationOfSaveFailingKeepsTheEarlierFile) {
    rp_test::scratch_dir(); // made here, once: a child that made it would empty it first
    const rp_test::child_result clean = run_in_child([] {
        save_with_fault(no_fault, 0, {});
        return read_file(scratch_path("save0.saved"));
    });
    ASSERT_TRUE(clean.text.starts_with("reposit_int saved 1\n")) << clean.text;
    for (void (*arm)(long long) :
         {rp::test_hooks::fail_allocation, rp::test_hooks::fail_allocations_from})
        fail_each([&](void (*plan)(long long),
                      long long k) { return save_with_fault(plan, k, clean.text); },
                  arm);
}

// A file size limit fails the writes as a full disk does: the earlier file stays whole and
// nothing is left beside it.
TEST(SavedFaults, SavingPastAFileSizeLimitKeepsTheEarlierFile) {
    const rp_test::child_result run = run_in_child([] {
        const std::string prefix = scratch_path("limited");
        start(prefix);
        make_instances();
        int status = -1;
        rp_object* root = nullptr;
        rp_new("Large", "Plant", &root, &status);
        std::vector<double> reals(100001, 0.1); // the level, then the array
        const int counts[] = {100000};
        rp_putdata("Large", "All", 0, nullptr, 0, nullptr, 100001, reals.data(), 1, counts, 0,
                   nullptr, 0, nullptr, &status);
        const std::string file = prefix + ".saved";
        rp_test::write_file(file, "the earlier file\n");
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{65536, 65536};
        setrlimit(RLIMIT_FSIZE, &limit);
        rp_save(file.c_str(), nullptr, &status);
        std::string text = "status " + std::to_string(status) + "\n" + read_file(file);
        for (const auto& entry : std::filesystem::directory_iterator(rp_test::scratch_dir()))
            if (entry.path().string().ends_with(".saving"))
                text += "left beside it: " + entry.path().string() + "\n";
        text += problems() + close_and_count();
        return text + read_file(prefix + ".messages");
    });
    ASSERT_TRUE(run.exited_cleanly) << run.text;
    const std::string file = scratch_path("limited.saved");
    EXPECT_EQ(run.text, "status 1\nthe earlier file\n"
                        " %%% Error while saving instances.                         (rp_save.101)\n"
                        "     Cannot write saved file \"" +
                            file +
                            "\" in full.\n"
                            "     Nothing was saved; a file of that name is kept as it was.\n\n");
}

TEST(SavedFaults, ASavedFileWhoseReadFailsGivesStatus1) {
    const rp_test::child_result run = run_in_child([] {
        const std::string prefix = scratch_path("unreadable");
        start(prefix);
        const std::string before = dump_text(prefix);
        int status = -1;
        rp_restore(nullptr, "/proc/self/mem", &status); // opens, and fails at the first read
        std::string text = "status " + std::to_string(status) + "\n";
        if (dump_text(prefix) != before)
            text += "! the repository changed\n";
        text += problems() + close_and_count();
        return text + read_file(prefix + ".messages");
    });
    ASSERT_TRUE(run.exited_cleanly) << run.text;
    EXPECT_EQ(run.text,
              "status 1\n"
              " %%% Error while restoring instances.                      (rp_restore.111)\n"
              "     Cannot read saved file \"/proc/self/mem\".\n"
              "     No instance will be restored.\n\n");
}

} // namespace
