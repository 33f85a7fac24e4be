// Built into every test program, so that running a test directly (not only through make) gives
// the same sanitizer verdicts.
extern "C" {

// fontconfig keeps its configuration caches until the process ends; so does D-Bus (which the X11
// platform of the clipboard tests loads) with its connection data.
const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

// Painting hands large image conversions to Qt's own thread pool; its tasks and blocks change hands
// under locks inside the uninstrumented Qt libraries, which the race detector cannot see. Our
// worker threads run no Qt code, so nothing of ours hides behind these.
const char* __tsan_default_suppressions() {
  return "race:libQt6Core.so\nrace:libQt6Gui.so\n";
}

}
