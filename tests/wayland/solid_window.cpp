// A Wayland client that shows one xdg-shell window painted in a single colour
// from a wl_shm buffer, so that a screenshot can prove the window reached the
// screen. It stays up until killed or for --seconds, and says "mapped" on
// standard output once its first buffer is committed. With --report-keys it
// prints each key pressed while it has the keyboard focus, as the key's name
// after the modifiers held ("key ctrl+alt+super+f", "key Return").
// SIGUSR1 makes it 100 x 60 larger (a window that changes its own size,
// where the compositor offers tests no way to move one).
//
//   wayland_solid_window [--colour RRGGBB] [--size WxH] [--seconds N]
//                        [--title TEXT] [--app-id ID] [--report-keys]
//
// Exit status: 0 after --seconds or SIGTERM/SIGINT, 1 when the compositor
// lacks a global the window needs or the connection breaks, 2 on bad options.

#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Set from the SIGTERM and SIGINT handler and read by the loop in run; sig_atomic_t and volatile
// let the handler write it and the loop see the change.
volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int) { stopRequested = 1; }
// Set by the SIGUSR1 handler. The loop clears it only once the window is mapped, so a signal that
// arrives before mapping takes effect right after the first paint.
volatile std::sig_atomic_t growRequested = 0;
void onGrowSignal(int) { growRequested = 1; }

// Defaults used when no option overrides them; width and height are only the starting size, since
// a non-zero size from the compositor's configure wins in paint.
struct Options {
    std::uint32_t colour = 0xd1167a;
    int width = 480;
    int height = 320;
    double seconds = -1; // until killed
    std::string title = "nimbra solid window";
    std::string appId = "com.brisval.nimbra.test-window";
    bool reportKeys = false;
};

// All Wayland and xkb objects of the one window, passed as the listener data to every callback; a
// null pointer means the object was never made, which lets destroy run on a partly built window.
struct Window {
    Options options;
    sigset_t waitMask{};  // the mask inside ppoll: the stop signals let through
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keyState = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_buffer* buffer = nullptr;
    int bufferWidth = 0;
    int bufferHeight = 0;
    int pendingWidth = 0; // from the last toplevel configure; 0: ours to pick
    int pendingHeight = 0;
    bool mapped = false;
    bool closed = false;
};

// Accepts exactly six hex digits, with an optional leading '#': "#00ff80" and "00ff80" both give
// 0x00ff80, while "fff" or "00ff8g" fail. The end-pointer check rejects any character strtoul
// stops at.
bool parseColour(std::string_view text, std::uint32_t& colour) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return false;
    char* end = nullptr;
    const std::string copy(text);
    const unsigned long value = std::strtoul(copy.c_str(), &end, 16);
    if (*end != '\0') return false;
    colour = static_cast<std::uint32_t>(value);
    return true;
}

// Both sides must lie in 1..8192, so the stride and byte count in makeBuffer (at most 8192*4*8192)
// still fit an int.
bool parseSize(const std::string& text, int& width, int& height) {
    return std::sscanf(text.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0 &&
           width <= 8192 && height <= 8192;
}

// Returns false on any unknown argument, or on a value option given last with no value after it,
// which main turns into exit status 2. A --seconds value that atof cannot read becomes 0, which
// ends the loop at once.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--colour" && hasValue) {
            if (!parseColour(argv[++i], options.colour)) return false;
        } else if (arg == "--size" && hasValue) {
            if (!parseSize(argv[++i], options.width, options.height)) return false;
        } else if (arg == "--seconds" && hasValue) {
            options.seconds = std::atof(argv[++i]);
        } else if (arg == "--title" && hasValue) {
            options.title = argv[++i];
        } else if (arg == "--app-id" && hasValue) {
            options.appId = argv[++i];
        } else if (arg == "--report-keys") {
            options.reportKeys = true;
        } else {
            return false;
        }
    }
    return true;
}

// A buffer of the given size filled with the colour, backed by an anonymous
// shared memory file.
wl_buffer* makeBuffer(Window& window, int width, int height) {
    // XRGB8888 uses four bytes per pixel, so a 480x320 window needs a stride of 1920 and 614400
    // bytes.
    const int stride = width * 4;
    const int size = stride * height;
    const int fd = memfd_create("nimbra-solid-window", MFD_CLOEXEC);
    if (fd < 0) {
        std::perror("memfd_create");
        return nullptr;
    }
    if (ftruncate(fd, size) != 0) {
        std::perror("ftruncate");
        close(fd);
        return nullptr;
    }
    void* data = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        std::perror("mmap");
        close(fd);
        return nullptr;
    }
    auto* pixels = static_cast<std::uint32_t*>(data);
    // The top byte is set to 0xff, but XRGB8888 ignores it; only the low 24 bits of the colour
    // show.
    const std::uint32_t pixel = 0xff000000u | window.options.colour;
    for (int i = 0; i < width * height; ++i) pixels[i] = pixel;
    // The mapping is only needed for filling: the pixels stay in the memfd, which the compositor
    // reads through the pool.
    munmap(data, static_cast<std::size_t>(size));

    wl_shm_pool* pool = wl_shm_create_pool(window.shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The pool and this process's fd can go once the buffer exists; the buffer keeps its storage
    // on the compositor's side.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// Answering every ping keeps the compositor from treating the client as unresponsive.
void onWmBasePing(void*, xdg_wm_base* wmBase, std::uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }
const xdg_wm_base_listener wmBaseListener = {onWmBasePing};

// Picks the size from the last toplevel configure, or from the options when the compositor left it
// at 0; for example a 0x0 configure with default options gives 480x320. A new buffer is made only
// when that size differs from the current one, and a failure to make one sets closed so the loop
// ends.
void paint(Window& window) {
    const int width = window.pendingWidth > 0 ? window.pendingWidth : window.options.width;
    const int height = window.pendingHeight > 0 ? window.pendingHeight : window.options.height;
    if (window.buffer == nullptr || width != window.bufferWidth || height != window.bufferHeight) {
        if (window.buffer != nullptr) wl_buffer_destroy(window.buffer);
        window.buffer = makeBuffer(window, width, height);
        if (window.buffer == nullptr) {
            window.closed = true;
            return;
        }
        window.bufferWidth = width;
        window.bufferHeight = height;
    }
    wl_surface_attach(window.surface, window.buffer, 0, 0);
    wl_surface_damage(window.surface, 0, 0, width, height);
    wl_surface_commit(window.surface);
    // "mapped" is printed once, on the first commit that carries a buffer, and tests wait for it.
    if (!window.mapped) {
        window.mapped = true;
        std::printf("mapped %dx%d\n", width, height);
        std::fflush(stdout);
    }
}

// The ack must come before the commit in paint so that the commit applies this configure; the
// first call is the answer to the bufferless commit in run.
void onSurfaceConfigure(void* data, xdg_surface* xdgSurface, std::uint32_t serial) {
    auto& window = *static_cast<Window*>(data);
    xdg_surface_ack_configure(xdgSurface, serial);
    paint(window);
}
const xdg_surface_listener surfaceListener = {onSurfaceConfigure};

// A toplevel configure arrives ahead of the xdg_surface configure that closes the same sequence,
// so storing the size here is enough for paint to see it.
void onToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
    auto& window = *static_cast<Window*>(data);
    window.pendingWidth = width;
    window.pendingHeight = height;
}
void onToplevelClose(void* data, xdg_toplevel*) { static_cast<Window*>(data)->closed = true; }
void onToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void onToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener toplevelListener = {onToplevelConfigure, onToplevelClose, onToplevelBounds,
                                                onToplevelCapabilities};

// The fd is closed on every path. The old keymap and state are replaced only after the new keymap
// compiles, so a bad keymap leaves the previous one in use.
void onKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
    auto& window = *static_cast<Window*>(data);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    xkb_keymap* keymap = xkb_keymap_new_from_string(window.xkb, static_cast<const char*>(text),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (keymap == nullptr) return;
    if (window.keyState != nullptr) xkb_state_unref(window.keyState);
    if (window.keymap != nullptr) xkb_keymap_unref(window.keymap);
    window.keymap = keymap;
    window.keyState = xkb_state_new(keymap);
}
// Printed on every keyboard enter, so a test can wait for focus before sending keys.
void onKeyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {
    std::printf("focus\n");
    std::fflush(stdout);
}
void onKeyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
// Wayland key codes are evdev codes, and xkb numbers keys 8 higher. Releases are skipped, as are
// presses that come before any keymap.
void onKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
    auto& window = *static_cast<Window*>(data);
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED || window.keyState == nullptr) return;
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(window.keyState, key + 8);
    if (sym >= XKB_KEY_Shift_L && sym <= XKB_KEY_Hyper_R) return; // a modifier alone
    std::string line = "key ";
    // Modifiers are always written in this order, so Ctrl+Super+Alt+F prints "key
    // ctrl+alt+super+f" however the keys were pressed.
    for (const auto& [name, shown] : {std::pair{XKB_MOD_NAME_CTRL, "ctrl"}, std::pair{XKB_MOD_NAME_ALT, "alt"},
                                      std::pair{XKB_MOD_NAME_SHIFT, "shift"}, std::pair{XKB_MOD_NAME_LOGO, "super"}}) {
        if (xkb_state_mod_name_is_active(window.keyState, name, XKB_STATE_MODS_EFFECTIVE) > 0) {
            line += shown;
            line += '+';
        }
    }
    // Lower case, as a combination is written ("shift+a").
    char symName[64];
    // Shift+a yields the keysym A, lowered to a, giving "key shift+a"; names without a lower case,
    // such as Return, are unchanged. Names longer than the 64-byte buffer are cut short.
    xkb_keysym_get_name(xkb_keysym_to_lower(sym), symName, sizeof symName);
    line += symName;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}
void onModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                 std::uint32_t locked, std::uint32_t group) {
    auto& window = *static_cast<Window*>(data);
    // Only the compositor's modifier masks are applied; the layout is passed as the locked group,
    // with the depressed and latched layouts left at 0.
    if (window.keyState != nullptr) xkb_state_update_mask(window.keyState, depressed, latched, locked, 0, 0, group);
}
void onRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
const wl_keyboard_listener keyboardListener = {onKeymap, onKeyboardEnter, onKeyboardLeave,
                                               onKey,    onModifiers,     onRepeatInfo};

void onSeatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto& window = *static_cast<Window*>(data);
    // The keyboard is asked for once, on the first event that shows the keyboard capability; a
    // later event that no longer lists it does not release it.
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && window.keyboard == nullptr) {
        window.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(window.keyboard, &keyboardListener, &window);
    }
}
void onSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener seatListener = {onSeatCapabilities, onSeatName};

// Versions are capped at the newest each listener table handles, since a bound version with events
// missing from the table would leave those events unhandled. The seat is bound only with
// --report-keys, and only the first one offered is used.
void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto& window = *static_cast<Window*>(data);
    const std::string_view offered = interface;
    if (offered == wl_compositor_interface.name) {
        window.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
    } else if (offered == wl_shm_interface.name) {
        window.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (offered == xdg_wm_base_interface.name) {
        // Version 4 brings configure_bounds, 5 wm_capabilities; both are
        // answered above, later events are not known to this client.
        window.wmBase = static_cast<xdg_wm_base*>(
            wl_registry_bind(registry, name, &xdg_wm_base_interface, std::min(version, 5u)));
        xdg_wm_base_add_listener(window.wmBase, &wmBaseListener, &window);
    } else if (offered == wl_seat_interface.name && window.options.reportKeys && window.seat == nullptr) {
        window.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
        wl_seat_add_listener(window.seat, &seatListener, &window);
    }
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

// Children go before the objects that made them, and the display goes last because every proxy
// belongs to its connection.
void destroy(Window& window) {
    if (window.buffer != nullptr) wl_buffer_destroy(window.buffer);
    if (window.toplevel != nullptr) xdg_toplevel_destroy(window.toplevel);
    if (window.xdgSurface != nullptr) xdg_surface_destroy(window.xdgSurface);
    if (window.surface != nullptr) wl_surface_destroy(window.surface);
    if (window.wmBase != nullptr) xdg_wm_base_destroy(window.wmBase);
    if (window.keyboard != nullptr) wl_keyboard_release(window.keyboard);
    if (window.seat != nullptr) wl_seat_release(window.seat);
    if (window.keyState != nullptr) xkb_state_unref(window.keyState);
    if (window.keymap != nullptr) xkb_keymap_unref(window.keymap);
    if (window.xkb != nullptr) xkb_context_unref(window.xkb);
    if (window.shm != nullptr) wl_shm_destroy(window.shm);
    if (window.compositor != nullptr) wl_compositor_destroy(window.compositor);
    if (window.registry != nullptr) wl_registry_destroy(window.registry);
    if (window.display != nullptr) wl_display_disconnect(window.display);
}

// Returns the process exit status: 1 when the connection or a needed global is missing or the
// connection broke, 0 otherwise.
int run(Window& window) {
    window.display = wl_display_connect(nullptr);
    if (window.display == nullptr) {
        std::fprintf(stderr, "solid-window: cannot connect to the Wayland display '%s'\n",
                     std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "(unset)");
        return 1;
    }
    window.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    window.registry = wl_display_get_registry(window.display);
    wl_registry_add_listener(window.registry, &registryListener, &window);
    // One roundtrip is enough for every global from the registry to reach onGlobal; seat
    // capabilities and the keymap come later through the loop's dispatch.
    wl_display_roundtrip(window.display);
    for (const auto& [global, name] : {std::pair{static_cast<const void*>(window.compositor), "wl_compositor"},
                                       std::pair{static_cast<const void*>(window.shm), "wl_shm"},
                                       std::pair{static_cast<const void*>(window.wmBase), "xdg_wm_base"}}) {
        if (global == nullptr) {
            std::fprintf(stderr, "solid-window: the compositor offers no %s\n", name);
            return 1;
        }
    }

    window.surface = wl_compositor_create_surface(window.compositor);
    window.xdgSurface = xdg_wm_base_get_xdg_surface(window.wmBase, window.surface);
    xdg_surface_add_listener(window.xdgSurface, &surfaceListener, &window);
    window.toplevel = xdg_surface_get_toplevel(window.xdgSurface);
    xdg_toplevel_add_listener(window.toplevel, &toplevelListener, &window);
    xdg_toplevel_set_title(window.toplevel, window.options.title.c_str());
    xdg_toplevel_set_app_id(window.toplevel, window.options.appId.c_str());
    // A commit with no buffer asks the compositor for the first configure; nothing is drawn until
    // onSurfaceConfigure calls paint.
    wl_surface_commit(window.surface);

    using Clock = std::chrono::steady_clock;
    // Computed even when seconds is negative, but then it is never read.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(window.options.seconds));
    // Ends on a stop signal, a close request or a failed buffer, at the deadline, or when the
    // connection fails.
    while (!stopRequested && !window.closed) {
        int timeoutMs = -1;
        if (window.options.seconds >= 0) {
            // A remainder under 1 ms truncates to 0 and ends the loop here, not with a zero-length
            // poll.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) break;
            timeoutMs = static_cast<int>(left.count());
        }
        while (wl_display_prepare_read(window.display) != 0) wl_display_dispatch_pending(window.display);
        // EAGAIN only means the socket is full and the rest goes out on a later flush; any other
        // error ends the loop.
        if (wl_display_flush(window.display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(window.display);
            break;
        }
        pollfd fd = {wl_display_get_fd(window.display), POLLIN, 0};
        // The stop and grow signals are blocked everywhere but inside ppoll:
        // one that lands after the loop's check still wakes this wait.
        timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
        const int ready = ppoll(&fd, 1, timeoutMs < 0 ? nullptr : &timeout, &window.waitMask);
        if (ready > 0) {
            if (wl_display_read_events(window.display) < 0) break;
        } else {
            wl_display_cancel_read(window.display);
            // EINTR is the normal wake-up from a signal; the loop condition and the grow check
            // below then see the flag.
            if (ready < 0 && errno != EINTR) break;
        }
        if (wl_display_dispatch_pending(window.display) < 0) break;
        // Grows from the size actually shown: a 480x320 buffer becomes 580x380. The pending size
        // is zeroed so paint takes the options instead of the last configure.
        if (growRequested && window.mapped) {
            growRequested = 0;
            window.options.width = window.bufferWidth + 100;
            window.options.height = window.bufferHeight + 60;
            window.pendingWidth = window.pendingHeight = 0;
            paint(window);
        }
    }
    // Non-zero only after a protocol or connection error; leaving by signal, deadline, close or a
    // failed buffer gives 0.
    const int error = wl_display_get_error(window.display);
    if (error != 0) {
        std::fprintf(stderr, "solid-window: the connection broke (error %d)\n", error);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Window window;
    if (!parseOptions(argc, argv, window.options)) {
        std::fprintf(stderr,
                     "usage: %s [--colour RRGGBB] [--size WxH] [--seconds N] [--title TEXT] [--app-id ID] [--report-keys]\n",
                     argv[0]);
        return 2;
    }
    // sa_flags stays 0, so without SA_RESTART a signal interrupts ppoll with EINTR and is not
    // retried silently.
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    struct sigaction grow = {};
    grow.sa_handler = onGrowSignal;
    sigaction(SIGUSR1, &grow, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal : {SIGTERM, SIGINT, SIGUSR1}) sigaddset(&blocked, signal);
    // The mask from before this call is kept as the ppoll mask, so inside ppoll the three signals
    // are handled as they were at start, while everywhere else they stay pending.
    sigprocmask(SIG_BLOCK, &blocked, &window.waitMask);
    const int status = run(window);
    // Runs on every status run returns, including the early failures, since destroy skips objects
    // that were never made.
    destroy(window);
    return status;
}
