#pragma once
// GTK, GDK, GLib and cairo are linked only through the toolkit and their
// headers are not installed: the few functions the program calls of them are
// looked up by name at run time. Null where the running toolkit has none.
#include <dlfcn.h>

template <class F> F NativeFunction(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}
