// Driver and test interface of the stand-in host. Plug-ins never use this;
// `hostrun` and the tests do, to load plug-ins, create instances, deliver
// messages as the host would, and watch what the instances send and write.
// Every call may come from any thread: the host locks its own tables, and
// calls the listener on the thread that sends, outside its locks.
#ifndef RIG_TOOLS_STANDIN_H
#define RIG_TOOLS_STANDIN_H

#include <stddef.h>

#include "max_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Called for every outlet message; a message sent with outlet_list arrives
// with the selector "list".
typedef void (*standin_outlet_fn)(void *context, t_object *sender, t_symbol *selector, long argc, const t_atom *argv);
// Called for every console line; is_error 1 for object_error, 0 for
// object_post. `text` is the formatted text as the object wrote it.
typedef void (*standin_console_fn)(void *context, t_object *sender, int is_error, const char *text);

MAXAPI_FUNC void standin_set_listener(standin_outlet_fn on_outlet, standin_console_fn on_console, void *context);

// Opens a plug-in file and calls its set-up entry (`ext_main`, else `main`).
// Returns 1, or 0 with a one-line reason in `reason`.
MAXAPI_FUNC int standin_load(const char *path, char *reason, size_t reason_size);

// Creates an instance of a registered class with creation arguments, as an
// object box would. Null when the class is unknown or creation failed.
MAXAPI_FUNC t_object *standin_new(const char *class_name, long argc, t_atom *argv);

// Delivers one message as the host does: the method registered for the
// selector, called with the arguments its type codes declare. Unknown
// selectors and A_CANT methods get "CLASS: doesn't understand "SEL"".
MAXAPI_FUNC void standin_send(t_object *x, t_symbol *selector, long argc, t_atom *argv);

// Destroys an instance: its free routine (if any), then its record.
MAXAPI_FUNC void standin_free(t_object *x);

// Memory accounting of sysmem_newptr, object_alloc and outlet_new blocks.
MAXAPI_FUNC long standin_live_blocks(void);
// Makes the n-th allocation from now fail (1 = the next); 0 turns it off.
MAXAPI_FUNC void standin_fail_allocation(long n);

// Mutexes of systhread_mutex_new not yet freed (counted apart from the
// blocks above).
MAXAPI_FUNC long standin_live_mutexes(void);
// Makes the n-th systhread_mutex_new from now fail (1 = the next); 0 turns
// it off.
MAXAPI_FUNC void standin_fail_mutex(long n);

#ifdef __cplusplus
}
#endif

#endif
