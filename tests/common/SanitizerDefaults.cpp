// Built into every test program, so that running a test directly (not only through make) gives
// the same sanitizer verdicts.
extern "C" {

// fontconfig keeps its configuration caches until the process ends; so does D-Bus (which the X11
// platform of the clipboard tests loads) with its connection data.
const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

}
