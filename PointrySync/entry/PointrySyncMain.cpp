// The program's entry point; everything else lives in the library.
#include "MainApp.h"

wxIMPLEMENT_APP(MainApp);
