/*
 * Keeps a stack of planted faults: each ScopedSaveFaults copies the enclosing set and is current
 * until destroyed.
 */
#include "SaveFaults.h"

namespace {
SaveFaults* planted = nullptr;
}

SaveFaults* SaveFaults::Planted() { return planted; }

ScopedSaveFaults::ScopedSaveFaults() : outer(planted)
{
    if (outer)
        faults = *outer;
    planted = &faults;
}

ScopedSaveFaults::~ScopedSaveFaults() { planted = outer; }
