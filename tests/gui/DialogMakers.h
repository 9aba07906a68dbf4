/*
 * Lists the dialogs that follow the shared pattern and forward F1, each as a name plus a factory
 * that builds it with its usual title over a given parent. The focus test copies this table and
 * appends more makers.
 */
#pragma once
// The dialogs of the shared pattern that forward F1, each made with its
// usual title over a given parent.
#include "AMGEntryDlg.h"
#include "GlobeViewDlg.h"
#include "MapTypeDlg.h"
#include "RadioChoiceDlg.h"
#include "SaveSyncDlg.h"

#include <wx/dialog.h>

#include <functional>

// name labels each case in the test trace. make returns a new dialog that the caller owns.
struct DialogMaker
{
    const char* name;
    std::function<wxDialog*(wxWindow*)> make;
};

// As an inline variable, the table is a single object shared by every file that includes this
// header.
inline const DialogMaker kDialogs[] = {
    {"RadioChoiceDlg",
     [](wxWindow* parent) -> wxDialog* {
         const wxString choices[] = {"Circle on Trace Image", "Circle on Globe (distance circle)"};
         return new RadioChoiceDlg(parent, 2, choices, "Add Three point Circle:",
                                   "Where does the curve look like a perfect Circle?");
     }},
    {"MapTypeDlg",
     [](wxWindow* parent) -> wxDialog* {
         return new MapTypeDlg(parent, wxID_ANY, "Confirm Map Type");
     }},
    {"SaveSyncDlg",
     [](wxWindow* parent) -> wxDialog* {
         return new SaveSyncDlg(parent, wxID_ANY, "Sync Data Query");
     }},
    {"AMGEntryDlg",
     [](wxWindow* parent) -> wxDialog* {
         return new AMGEntryDlg(parent, wxID_ANY, "Enter AMG Coordinates");
     }},
    {"GlobeViewDlg",
     [](wxWindow* parent) -> wxDialog* {
         return new GlobeViewDlg(parent, wxID_ANY, "Globe View Location");
     }},
};
