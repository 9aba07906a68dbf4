#pragma once
// Allocations of the window thread that fail on purpose: this test program
// replaces the global operator new (and asks the point lists' record pools)
// so that, once armed, the n-th allocation made on the arming thread throws
// std::bad_alloc, as an allocation that finds no memory does. Inert unless
// armed; other threads are never counted. An allocation inside the GUI
// toolkit's own code is counted but never made to fail (the next one of the
// program's does): the toolkit is not exception-safe there.
#include <cstddef>

namespace AllocationFaults {

// From now on the allocations of this thread are counted and the n-th one
// fails, once (n from 1; 0: none fails).
void FailAt(size_t n);
// Counting ends; true when the planned failure happened.
bool Disarm();
// Allocations of this thread counted since FailAt, up to and with the one
// that failed: after a failure planned inside the toolkit, more than n.
size_t Counted();
// Whether the n-th allocation counted (n from 1, at most Counted()) was a
// point-list record's, from the record pools.
bool FromPool(size_t n);

} // namespace AllocationFaults
