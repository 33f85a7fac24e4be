// Built into every test program, so that running a test directly (not only through make) gives
// the same sanitizer verdicts.
extern "C" {

// fontconfig keeps its configuration caches until the process ends.
const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

}
