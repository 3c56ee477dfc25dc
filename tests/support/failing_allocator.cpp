// The out-of-memory path on demand: a block source for the run time's text
// heap that hands out a set number of blocks and then answers as an
// exhausted heap does. Needs no toolkit, so the fuzzer links it too.

#include "runtime/text/text.h"
#include "tests/support/testing.h"

namespace rt::testing {
namespace {

long allocations_before_failure = 0;
// The source this one stands in front of while it is installed.
BlockSource replaced_source = nullptr;

void* counting_source(std::size_t bytes) {
    if (allocations_before_failure == 0) return nullptr;
    --allocations_before_failure;
    return replaced_source(bytes);
}

}  // namespace

void fail_allocations_after(long successful_allocations) {
    allocations_before_failure = successful_allocations;
    const bool installed = replaced_source != nullptr;
    if (successful_allocations >= 0 && !installed) {
        replaced_source = set_block_source(counting_source);
    } else if (successful_allocations < 0 && installed) {
        set_block_source(replaced_source);
        replaced_source = nullptr;
    }
}

}  // namespace rt::testing
