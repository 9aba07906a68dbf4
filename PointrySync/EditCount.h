#pragma once
// Where a list stands in its edit history, and where it stood when it was
// last saved, loaded or cleared. Every change and every undo and redo moves
// the count; the list is modified exactly when the count differs from the
// recorded one. An undo gives back the count of the state it returns to only
// while the records below it are the ones that state had: a change that
// rewrites records in place makes every earlier state unreachable, so that
// an undo after it never counts as saved.
#include <cstddef>
#include <utility>
#include <vector>

class EditCount
{
public:
    enum Kind { Appended, Rewritten, Undone, Recorded };

    EditCount() { Record(0); }

    void Note(Kind kind, size_t size)
    {
        switch (kind) {
        case Appended: Append(size); break;
        case Rewritten: Rewrite(size); break;
        case Undone: Undo(size); break;
        case Recorded: Record(size); break;
        }
    }
    bool Modified() const { return count != recorded; }
    // The same history: every later undo and redo counts alike.
    bool operator==(const EditCount& other) const
    {
        return last == other.last && count == other.count && recorded == other.recorded &&
               states == other.states;
    }

private:
    // Records were appended; the list now holds size records.
    void Append(size_t size)
    {
        while (!states.empty() && states.back().first >= size)
            states.pop_back();
        count = ++last;
        states.emplace_back(size, count);
    }
    // Records were changed or replaced in place.
    void Rewrite(size_t size)
    {
        count = ++last;
        states.assign(1, {size, count});
    }
    // Records were taken off the end by an undo.
    void Undo(size_t size)
    {
        while (!states.empty() && states.back().first > size)
            states.pop_back();
        if (!states.empty() && states.back().first == size) {
            count = states.back().second;
            return;
        }
        count = ++last;
        states.emplace_back(size, count);
    }
    // The list equals its file (saved, replace-loaded) or is cleared.
    void Record(size_t size)
    {
        count = ++last;
        recorded = count;
        states.assign(1, {size, count});
    }
    unsigned long last = 0;
    unsigned long count = 0;
    unsigned long recorded = 0;
    std::vector<std::pair<size_t, unsigned long>> states; // sizes ascending
};
