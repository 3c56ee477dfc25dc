/*
 * Hands out text blocks through a replaceable function pointer, so that the out-of-memory path can
 * be reached.
 */
#include "runtime/text/text.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "runtime/process/process.h"

namespace rt {
namespace {

void* from_system_heap(std::size_t bytes) {
    return std::malloc(bytes);
}

BlockSource block_source = from_system_heap;

}  // namespace

char* allocate_text(std::size_t bytes) {
    // A request for zero bytes asks for one, so that a null answer can only mean the source is
    // exhausted.
    void* block = block_source(bytes == 0 ? 1 : bytes);
    if (block == nullptr) {
        fatal_error("内存不足：无法分配 " + std::to_string(bytes) + " 字节。");
    }
    return static_cast<char*>(block);
}

void release_text(char* text) noexcept {
    std::free(text);
}

BlockSource set_block_source(BlockSource source) noexcept {
    return std::exchange(block_source, source);
}

}  // namespace rt
