// The end-of-run summary of the execution core on standard error.
#include <cstdio>
#include <cstdlib>

#include "exec/cpu.h"
#include "exec/exec.h"
#include "exec/exec_internal.h"

// Prints the verification totals in verify mode, then the optional profile, and on every call the
// line of native and interpreted counts.
void exec_print_summary() {
    if (verify_mode) {
        // Blocks whose access log was incomplete are in neither count: verify_block returns before
        // comparing them.
        fprintf(stderr, "[verify] %llu blocks checked, %llu mismatches\n", (unsigned long long)verify_blocks,
                (unsigned long long)verify_mismatches);
    }
    if (getenv("VK_PROFILE")) exec_print_profile();  // set is enough, whatever the value
    uint64_t native = cpu_state.native_instructions;
    uint64_t interpreted = cpu_state.interpreted_instructions;
    // With nothing counted the share is 0.0, as 0/0 would give NaN; 300 native and 100 interpreted
    // give 75.00.
    double native_share = native + interpreted == 0 ? 0.0 : (double)native * 100.0 / (double)(native + interpreted);
    fprintf(stderr,
            "[exec] native blocks %llu, native instructions %llu, interpreted instructions %llu (%.2f%% native), "
            "%zu uncovered entry points\n",
            (unsigned long long)cpu_state.native_blocks, (unsigned long long)native,
            (unsigned long long)interpreted, native_share, miss_count);
}
