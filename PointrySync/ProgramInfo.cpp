/*
 * Returns one shared, unchanging set of the program's names and texts, built on the first call.
 */
#include "ProgramInfo.h"

#include "AboutDialog.h"

const ProgramInfo& Program()
{
    static const ProgramInfo info{
        "Pointry-Sync",
        "Pellomar Software",
        "Pointry-Sync version 2.3",
        "2.3",
        wxString("https://") + kMakerWebAddress + "/soft/pointrysync/",
        "Copyright (c) 2026 Pellomar Software",
    };
    return info;
}
