// The "loudspeaker-matrices" message: a buffer from the host allocator that
// lives only for the call that fills and sends it.
#include "rig_layout.h"

// Takes room for `count` atoms (at least MATRICES_HEADER_ATOMS) and writes
// the header atoms: dimension and loudspeaker count. Null after reporting an
// allocation failure; nothing is sent then.
t_atom *matrices_begin(t_rig_layout *x, long count) {
    void *const block = sysmem_newptr(count * static_cast<long>(sizeof(t_atom)));
    if (!block) {
        object_error(&x->header, "rig-layout: Out of memory!");
        return nullptr;
    }
    t_atom *const buffer = static_cast<t_atom *>(block);
    atom_setlong(&buffer[0], x->dimension);
    atom_setlong(&buffer[1], x->speaker_count);
    return buffer;
}

// Sends the `count` filled atoms of a buffer from matrices_begin through the
// outlet and releases it; count is at most MESSAGE_ATOM_CAPACITY, the host's
// 16-bit limit. Called without the instance's lock: what runs downstream may
// send back.
void matrices_send(t_rig_layout *x, t_matrices_message message) {
    if (!message.buffer) return;
    outlet_anything(x->outlet, gensym(MATRICES_SELECTOR), static_cast<short>(message.count), message.buffer);
    sysmem_freeptr(message.buffer);
}
