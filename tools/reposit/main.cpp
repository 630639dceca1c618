// SPDX-License-Identifier: Apache-2.0
// reposit: checks, lists and dumps definition files, and reads dumps, from the shell.
#include "run.h"

int main(int argc, char** argv) {
    return reposit_tool::run(argc, argv);
}
