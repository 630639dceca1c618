// SPDX-License-Identifier: Apache-2.0
// The program of geometry.c in C++17, through reposit_int.hpp: reads the engine model, makes
// an engine of one cylinder, stores its geometry through an access, reads it back and dumps
// the repository. Run it in the folder that holds engine.def (its build folder has a copy),
// or with REPOSIT_EXAMPLES set to that folder.
#include <reposit_int/reposit_int.hpp>

#include <cstdio>
#include <exception>
#include <vector>

int main() {
    namespace rp = reposit_int;
    try {
        rp::library library("geometry.messages"); // rp_close at the end of the scope
        rp::read("REPOSIT_EXAMPLES", "engine.def");
        rp_object* engine = rp::new_instance("E1", "Engine");
        rp::allocate("E1", "Cylinder", engine);

        // The access Geometry selects the displacement, then each cylinder's bore and stroke.
        const std::vector<double> stored = {0.0005, 0.086, 0.086};
        rp::put("E1", "Geometry", {}, {}, stored, {}, {}, {});
        const rp::values read = rp::get("E1", "Geometry");
        std::printf("displacement %g m3, bore %g m, stroke %g m\n", read.reals[0], read.reals[1],
                    read.reals[2]);
        rp::dump("geometry.dump");
        return 0;
    } catch (const std::exception& e) { // rp::error: "rp_read: ... (status 1)"
        std::fprintf(stderr, "%s (geometry.messages tells more)\n", e.what());
        return 1;
    }
}
