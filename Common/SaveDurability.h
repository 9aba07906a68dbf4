#pragma once

// Whether a save waits until its bytes are on the disk (the file and its
// folder flushed) before it counts as done. Every file a user keeps is
// saved Flushed; files thrown away at once, as a fuzz target's, may skip
// the flushes.
enum class SaveDurability
{
    Flushed,
    Unflushed
};
