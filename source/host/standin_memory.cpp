// The stand-in host's memory blocks: sysmem blocks filled with the pattern
// and counted, so that bad releases stop the process and the tests find
// leaks, and the allocation failures a test asks for.
#include "standin_state.h"

#include <cstdlib>
#include <cstring>

using standin_detail::allocation_fails;
using standin_detail::FILL_BYTE;
using standin_detail::host;
using standin_detail::host_fault;
using standin_detail::host_state;
using standin_detail::native_held;

bool standin_detail::allocation_fails(host_state &h) {
    if (h.fail_countdown <= 0) return false;
    return --h.fail_countdown == 0;
}

// A block of `size` bytes filled with the pattern; null for a negative size
// or when the allocation fails. The real host's is a plain allocation; the
// fill (reads of memory never written show the pattern) and the table of
// live blocks (bad releases, leaks) are the stand-in's checks.
char *sysmem_newptr(long size) {
    if (size < 0) return nullptr;
    host_state &h = host();
    {
        const native_held held(h.lock);
        if (allocation_fails(h)) return nullptr;
    }
    size_t bytes = size > 0 ? static_cast<size_t>(size) : 1;
    auto *block = static_cast<char *>(std::malloc(bytes));
    if (!block) return nullptr;
    std::memset(block, FILL_BYTE, bytes);
    const native_held held(h.lock);
    h.sysmem_blocks.insert(block);
    return block;
}

// Releases a block of sysmem_newptr; null is ignored, anything else stops
// the process, as it would corrupt the real host's heap.
void sysmem_freeptr(void *block) {
    if (!block) return;
    host_state &h = host();
    {
        const native_held held(h.lock);
        if (!h.sysmem_blocks.erase(block)) host_fault("sysmem_freeptr of a block it did not hand out", block);
    }
    std::free(block);
}

// Blocks handed out and not yet released: sysmem blocks, instances, outlets.
long standin_live_blocks(void) {
    host_state &h = host();
    const native_held held(h.lock);
    return static_cast<long>(h.sysmem_blocks.size()) + static_cast<long>(h.instances.size()) + h.live_outlets;
}

// The n-th allocation from now (sysmem_newptr, object_alloc or outlet_new)
// returns null, once; n <= 0 turns the failure off.
void standin_fail_allocation(long n) {
    host_state &h = host();
    const native_held held(h.lock);
    h.fail_countdown = n > 0 ? n : 0;
}
