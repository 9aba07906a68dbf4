#pragma once
// What to do with sync data that has not been saved: save the sync settings
// file, the sync-point list, both, or neither. The dialog only reports the
// choice; the caller does the saving.
#include <wx/dialog.h>

#include <cstdint>

class wxButton;
class wxStaticText;

// Two one-byte flags: save the sync settings file, save the sync-point list.
// Read together as a 16-bit little-endian number they are 0, 1, 256 and 257.
struct SaveSyncChoice
{
    bool saveSettings = false;
    bool savePointList = false;

    static const SaveSyncChoice Discard;
    static const SaveSyncChoice SaveSettings;
    static const SaveSyncChoice SavePointList;
    static const SaveSyncChoice SaveBoth;

    std::uint16_t Value() const
    {
        return static_cast<std::uint16_t>((saveSettings ? 1 : 0) | (savePointList ? 256 : 0));
    }
    bool operator==(const SaveSyncChoice& other) const
    {
        return saveSettings == other.saveSettings && savePointList == other.savePointList;
    }
    bool operator!=(const SaveSyncChoice& other) const { return !(*this == other); }
};

inline constexpr SaveSyncChoice SaveSyncChoice::Discard{false, false};
inline constexpr SaveSyncChoice SaveSyncChoice::SaveSettings{true, false};
inline constexpr SaveSyncChoice SaveSyncChoice::SavePointList{false, true};
inline constexpr SaveSyncChoice SaveSyncChoice::SaveBoth{true, true};

class SaveSyncDlg : public wxDialog
{
public:
    SaveSyncDlg(wxWindow* parent, wxWindowID id, const wxString& title);
    ~SaveSyncDlg() override = default;

    SaveSyncChoice choice; // out: set by the button that ends the dialog

    wxStaticText* message = nullptr;
    wxButton* finalizeButton = nullptr;
    wxButton* savePointListButton = nullptr;
    wxButton* saveBothButton = nullptr;
    wxButton* discardButton = nullptr;

private:
    void OnCharHook(wxKeyEvent& event);
    void OnFinalizeButton(wxCommandEvent& event);
    void OnSavePointListButton(wxCommandEvent& event);
    void OnSaveBothButton(wxCommandEvent& event);
    void OnDiscardButton(wxCommandEvent& event);
    void Choose(const SaveSyncChoice& chosen, wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
