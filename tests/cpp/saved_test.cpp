// SPDX-License-Identifier: Apache-2.0
// reposit_int.hpp's save and restore, compiled as C++17: a round trip, and each failure
// thrown with its entry point and status.
#include "reposit_int/reposit_int.hpp"

#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace rp = reposit_int;

// The steps depend on their order: E1 must exist for both saves, must still exist for the refused
// restore, and is deleted only then, so that the same file can bring it back.
TEST(CppSaved, InstancesComeBackAndFailuresThrow) {
    rp::library library(rp_test::scratch_path("saved.messages"));
    ASSERT_EQ(rp::read("", rp_test::data_path("../examples/engine.def")), RP_STATUS_OK);
    rp_object* root = rp::new_instance("E1", "Engine");
    rp::allocate("E1", "Cylinder", root);
    rp::put("E1", "Geometry", {}, {}, std::vector<double>{0.0005, 0.086, 0.091}, {}, {}, {});
    const std::string saved = rp_test::scratch_path("e1.saved");
    rp::save(saved, "E1");
    rp::save(rp_test::scratch_path("all.saved")); // the model's own instance, then E1
    const std::string all = rp_test::read_file(rp_test::scratch_path("all.saved"));
    // The line ends on both sides make each search match a whole line, not part of a longer one.
    EXPECT_NE(all.find("\nInstance Reference Engine\n"), std::string::npos);
    EXPECT_NE(all.find("\nInstance E1 Engine\n"), std::string::npos);

    // Only rp::error is caught, so another type of exception escapes the lambda and fails the
    // test. ADD_FAILURE records a call that returns normally.
    const auto throws = [](auto call, const char* entry_point, int status) {
        try {
            call();
            ADD_FAILURE() << entry_point << ": no error thrown";
        } catch (const rp::error& error) {
            EXPECT_EQ(error.entry_point(), entry_point);
            EXPECT_EQ(error.status(), status);
        }
    };
    // E1 is still present here, so its own file must be refused.
    throws([&] { rp::restore("", saved); }, "rp_restore", RP_RESTORE_INSTANCE_EXISTS);
    throws([] { rp::save(rp_test::scratch_path("x.saved"), "E2"); }, "rp_save",
           RP_SAVE_NO_SUCH_INSTANCE);
    throws([] { rp::save(rp_test::scratch_path("no/such/folder/x.saved")); }, "rp_save",
           RP_SAVE_NOT_WRITTEN);
    throws([] { rp::restore("", "no/such/file.saved"); }, "rp_restore", RP_RESTORE_NOT_READ);

    const rp::values before = rp::get("E1", "Geometry");
    rp::delete_instance("E1");
    rp::restore("", saved);
    const rp::values after = rp::get("E1", "Geometry");
    EXPECT_EQ(after.reals, before.reals);
    // Comparing with the literals as well rules out two results that agree only because both are
    // empty or wrong.
    EXPECT_EQ(after.reals, (std::vector<double>{0.0005, 0.086, 0.091}));
}

} // namespace
