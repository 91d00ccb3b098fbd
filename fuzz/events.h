// What the objects answer in a program of the objects' harness: every
// outlet message and console line, in order, as events; their text for the
// transcript; and the host's promise that an atom's text reads back as the
// same atom.
#ifndef RIG_TOOLS_FUZZ_EVENTS_H
#define RIG_TOOLS_FUZZ_EVENTS_H

#include <stddef.h>

#include <string>
#include <vector>

#include "max_api.h"

namespace fuzz {

// One outlet message or one console line.
struct event {
    bool outlet;
    t_object *sender;
    std::string selector; // outlet messages
    std::vector<t_atom> atoms;
    int is_error; // console lines
    std::string text;
};

// Sends the stand-in host's outlet messages and console lines to the list
// given to record_events.
void listen_to_host();

// From now on the events go to `events` (none: they are dropped).
void record_events(std::vector<event> *events);

// An atom as the host prints it.
std::string atom_text(const t_atom &a);

// The first `limit` atoms as text, with the count of the rest.
std::string atoms_text(const std::vector<t_atom> &atoms, size_t limit = 40);

// The events as the lines of a transcript.
std::string events_text(const std::vector<event> &events);

// The first atom (of the first 64) whose text does not read back the same,
// described; "" when none.
std::string check_round_trips(const std::vector<t_atom> &atoms);

// printf of up to three long arguments.
std::string format(const char *pattern, long a, long b = 0, long c = 0);

} // namespace fuzz

#endif
