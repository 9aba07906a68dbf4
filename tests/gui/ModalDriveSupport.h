#pragma once
// A dialog expectation that runs a function on the dialog in place of its
// modal loop.
#include <wx/testing.h>

#include <functional>
#include <utility>

// Answers the modal loop of a dialog of type T by running `drive` on it; its
// result becomes ShowModal's return value.
template <class T> class DriveModal : public wxExpectModalBase<T, DriveModal<T>>
{
public:
    explicit DriveModal(std::function<int(T*)> action) : drive(std::move(action)) {}

protected:
    int OnInvoked(T* dialog) const override { return drive(dialog); }

private:
    std::function<int(T*)> drive;
};
