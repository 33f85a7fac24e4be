/** @file window_watch.cpp
 *  The end point of bench/window_start.sh: waits, without polling, until a top-level window of the
 *  X display is shown bearing a title and then draws, and prints the wall clock of that first
 *  drawing in nanoseconds. Polling with a new process every few milliseconds loads the machine
 *  enough to slow the program it measures.
 *    window_watch TITLE [TIMEOUT_SECONDS]
 *  Prints "ready" once it listens; exits 0 with the time, 1 on timeout, 2 on a usage or display
 *  error. */
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct FreeDeleter {
  void operator()(void* pointer) const noexcept { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
  const Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

class Watcher {
public:
  Watcher(xcb_connection_t* connection, std::string title)
      : FConnection(connection), FTitle(std::move(title)), FNetWmName(internAtom(connection, "_NET_WM_NAME")) {}

  /** Follows a new window's title changes and drawing. */
  void Follow(xcb_window_t window) {
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(FConnection, window, XCB_CW_EVENT_MASK, &mask);
    // Every drawing reports itself: no damage has to be cleared, so none can be missed.
    xcb_damage_create(FConnection, xcb_generate_id(FConnection), window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // The title may have been set, and the window mapped, before the mask took effect.
    Check(window);
  }

  /** Notes the window once it is shown with the title; drawing counts only from then on. */
  void Check(xcb_window_t window) {
    if (FShown == XCB_WINDOW_NONE && Mapped(window) && Titled(window)) FShown = window;
  }

  [[nodiscard]] bool IsTitleProperty(xcb_atom_t atom) const noexcept { return atom == XCB_ATOM_WM_NAME || atom == FNetWmName; }
  /** Whether drawing on `window` is the first paint of the titled window. */
  [[nodiscard]] bool Painted(xcb_drawable_t window) const noexcept { return FShown != XCB_WINDOW_NONE && window == FShown; }

private:
  [[nodiscard]] bool Mapped(xcb_window_t window) const {
    const Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(FConnection, xcb_get_window_attributes(FConnection, window), nullptr));
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
  }

  [[nodiscard]] bool Titled(xcb_window_t window) const {
    for (const xcb_atom_t property : {xcb_atom_t{XCB_ATOM_WM_NAME}, FNetWmName}) {
      if (property == XCB_ATOM_NONE) continue;
      const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
          FConnection, xcb_get_property(FConnection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
      if (!reply) continue;
      const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
      const std::string value(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
      if (value == FTitle) return true;
    }
    return false;
  }

  xcb_connection_t* FConnection;
  std::string FTitle;
  xcb_atom_t FNetWmName;
  xcb_window_t FShown = XCB_WINDOW_NONE;
};

long long nowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_watch TITLE [TIMEOUT_SECONDS]\n");
    return 2;
  }
  const int timeoutSeconds = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 60;
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "window_watch: cannot open the display\n");
    return 2;
  }
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
  const Reply<xcb_damage_query_version_reply_t> damageVersion(
      damage != nullptr && damage->present != 0
          ? xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr)
          : nullptr);
  if (!damageVersion) {
    std::fprintf(stderr, "window_watch: the display has no DAMAGE extension\n");
    return 2;
  }
  const int damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  const xcb_window_t root = screens.data->root;
  const std::uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // Checked, so that "ready" is printed only once the server selects the events.
  if (const Reply<xcb_generic_error_t> error(
          xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &rootMask)));
      error) {
    std::fprintf(stderr, "window_watch: cannot watch the root window\n");
    return 2;
  }
  Watcher watcher(connection, argv[1]);
  std::printf("ready\n");
  std::fflush(stdout);

  // The server reports in the order things happen: drawing seen after the title was seen
  // happened after the title was set.
  const long long deadline = nowNanoseconds() + static_cast<long long>(timeoutSeconds) * 1'000'000'000;
  pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
  for (;;) {
    while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
      const int type = event->response_type & 0x7f;
      if (type == damageNotify) {
        if (watcher.Painted(reinterpret_cast<const xcb_damage_notify_event_t*>(event.get())->drawable)) {
          std::printf("%lld\n", nowNanoseconds());
          xcb_disconnect(connection);
          return 0;
        }
      } else if (type == XCB_CREATE_NOTIFY) {
        watcher.Follow(reinterpret_cast<const xcb_create_notify_event_t*>(event.get())->window);
      } else if (type == XCB_MAP_NOTIFY) {
        watcher.Check(reinterpret_cast<const xcb_map_notify_event_t*>(event.get())->window);
      } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (watcher.IsTitleProperty(change->atom)) watcher.Check(change->window);
      }
    }
    xcb_flush(connection);
    if (xcb_connection_has_error(connection) != 0) return 2;
    const long long left = deadline - nowNanoseconds();
    if (left <= 0) break;
    ::poll(&descriptor, 1, static_cast<int>(left / 1'000'000) + 1);
  }
  xcb_disconnect(connection);
  return 1;
}
