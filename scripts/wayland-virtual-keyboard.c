/*
 * Types key combinations through a virtual keyboard
 * (zwp_virtual_keyboard_manager_v1) that carries the ordinary evdev keymap
 * (pc105, us), so each key arrives with its real key code. A compositor nested
 * in the one typed into (KWin as a window of sway) reads raw key codes with
 * a keymap of its own, which a keyboard with a made-up keymap would garble.
 * scripts/wayland-rig builds it into the rig's tree; the key tool of
 * scripts/wayland-session runs it there.
 *
 *   nimbra-virtual-keyboard COMBO...     e.g. a Return ctrl+alt+super+f
 *
 * Exit status 0 once every combination was sent, 1 when the display, the
 * global or a key cannot be found, 2 on bad usage.
 */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

/* The protocol's two interfaces, written out (the description is not
 * packaged on Debian 12). */
extern const struct wl_interface zwp_virtual_keyboard_v1_interface;
/* This is the argument-type table that the message signatures index into. The four leading NULLs
   cover the untyped arguments of the longest keyboard request (modifiers, four arguments). types +
   4 gives create_virtual_keyboard its object (wl_seat) and new-id (zwp_virtual_keyboard_v1) types
   in that order. */
static const struct wl_interface *types[] = {
    NULL, NULL, NULL, NULL, &wl_seat_interface, &zwp_virtual_keyboard_v1_interface,
};
/* The order of these entries fixes the opcodes, so the enum below must list the same names in the
   same order. */
static const struct wl_message keyboard_requests[] = {
    {"keymap", "uhu", types},
    {"key", "uuu", types},
    {"modifiers", "uuuu", types},
    {"destroy", "", types},
};
/* The interface is version 1 with four requests and no events, so no listener is ever attached to
   the keyboard proxy. */
const struct wl_interface zwp_virtual_keyboard_v1_interface = {
    "zwp_virtual_keyboard_v1", 1, 4, keyboard_requests, 0, NULL,
};
/* The only request has opcode 0, and main sends it by that number. */
static const struct wl_message manager_requests[] = {
    {"create_virtual_keyboard", "on", types + 4},
};
static const struct wl_interface manager_interface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, manager_requests, 0, NULL,
};
/* These are the opcodes passed to wl_proxy_marshal_flags: indices into keyboard_requests. */
enum { KEYMAP, KEY, MODIFIERS, DESTROY };

/* on_global fills this during the first roundtrip; NULL afterwards means the compositor never
   advertised it. */
static struct wl_seat *seat;
static struct wl_proxy *manager;

static void on_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                      uint32_t version) {
    (void)data;
    (void)version;
    /* Only the first wl_seat is bound, and version 1 is enough, since the seat only serves as an
       argument of create_virtual_keyboard. */
    if (strcmp(interface, wl_seat_interface.name) == 0 && seat == NULL)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, manager_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &manager_interface, 1);
}
/* The registry listener needs both callbacks; nothing here reacts to a global going away. */
static void on_global_remove(void *data, struct wl_registry *registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}
static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

/* Returns the key-event timestamp in milliseconds, cut to 32 bits, so it wraps after about 49.7
   days (2^32 ms). */
static uint32_t now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

/* Maps common modifier words to keysym names without regard to case, e.g. "CTRL" becomes
   "Control_L". Any other name, such as "f" or "Return", passes through unchanged. */
static const char *alias(const char *name) {
    static const char *const aliases[][2] = {
        {"ctrl", "Control_L"}, {"control", "Control_L"}, {"alt", "Alt_L"},   {"shift", "Shift_L"},
        {"super", "Super_L"},  {"logo", "Super_L"},      {"meta", "Super_L"}, {"win", "Super_L"},
    };
    for (size_t i = 0; i < sizeof aliases / sizeof aliases[0]; i++)
        if (strcasecmp(name, aliases[i][0]) == 0) return aliases[i][1];
    return name;
}

/* The key code that gives the key's symbol, and whether Shift is needed. */
static int find_key(struct xkb_keymap *keymap, const char *name, xkb_keycode_t *code, int *shifted) {
    /* An exact keysym lookup comes first, then a case-insensitive one. So "return" still finds
       Return, while "A" and "a" stay different symbols. */
    xkb_keysym_t sym = xkb_keysym_from_name(alias(name), XKB_KEYSYM_NO_FLAGS);
    if (sym == XKB_KEY_NoSymbol) sym = xkb_keysym_from_name(alias(name), XKB_KEYSYM_CASE_INSENSITIVE);
    if (sym == XKB_KEY_NoSymbol) return 0;
    /* Every key is searched at level 0 before any key at level 1, so a symbol reachable without
       Shift wins. For example, "A" exists only at level 1 of the a key, so `shifted` is set and
       main presses Shift_L in front of it. Only layout 0 is searched, the single us layout
       compiled in main. */
    for (xkb_level_index_t level = 0; level < 2; level++) {
        for (xkb_keycode_t c = xkb_keymap_min_keycode(keymap); c <= xkb_keymap_max_keycode(keymap); c++) {
            const xkb_keysym_t *syms;
            /* n is 0 for codes with nothing at this level, so gaps in the keycode range cost
               nothing. */
            int n = xkb_keymap_key_get_syms_by_level(keymap, c, 0, level, &syms);
            for (int i = 0; i < n; i++) {
                if (syms[i] == sym) {
                    *code = c;
                    *shifted = level == 1;
                    return 1;
                }
            }
        }
    }
    return 0;
}

/* Sends a key change and the modifier state it leads to. */
static void send_key(struct wl_proxy *keyboard, struct xkb_state *state, xkb_keycode_t code, int pressed) {
    /* The state is updated first so that the modifiers request carries the mask after this key.
       Pressing Control_L adds Control to the depressed mask, and releasing it removes it again. */
    xkb_state_update_key(state, code, pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
    /* XKB key codes are evdev codes plus 8, and the key request carries the evdev code. */
    wl_proxy_marshal_flags(keyboard, KEY, NULL, 1, 0, now_ms(), code - 8,
                           pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    wl_proxy_marshal_flags(keyboard, MODIFIERS, NULL, 1, 0, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                           xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                           xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                           xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
}

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s COMBO...   (e.g. a Return ctrl+alt+super+f)\n", argv[0]);
        return 2;
    }
    struct xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    /* The rules are evdev, the model pc105 and the layout us, with no variant or options. The same
       keymap is later sent to the compositor, so the codes found here mean the same there. */
    const struct xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    struct xkb_keymap *keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : NULL;
    if (keymap == NULL) {
        fprintf(stderr, "virtual-keyboard: cannot compile the us keymap\n");
        return 1;
    }

    /* Every combination is checked before the first key is typed. */
    enum { MAX_KEYS = 8 };
    /* Combinations are indexed by argv position, so slot 0 stays unused; calloc starts every count
       at zero. */
    struct combo {
        xkb_keycode_t codes[MAX_KEYS];
        int count;
    } *combos = calloc((size_t)argc, sizeof *combos);
    /* strsep writes NULs into its string, hence the copy of each argument, split at every '+'. */
    for (int i = 1; i < argc; i++) {
        char *copy = strdup(argv[i]);
        char *rest = copy;
        const char *part;
        while ((part = strsep(&rest, "+")) != NULL) {
            xkb_keycode_t code;
            int shifted;
            if (!find_key(keymap, part, &code, &shifted)) {
                fprintf(stderr, "virtual-keyboard: no key gives '%s' in the us keymap\n", part);
                return 1;
            }
            /* Room for two codes is needed: a possible Shift and the key. With MAX_KEYS 8 a part
               is refused once seven codes are stored, so a combination holds at most seven parts. */
            if (combos[i].count + 2 > MAX_KEYS) {
                fprintf(stderr, "virtual-keyboard: too many keys in '%s'\n", argv[i]);
                return 1;
            }
            /* A shifted symbol gets Shift_L just in front of it; since releases run in reverse,
               Shift_L comes up just after it. For example, "ctrl+A" becomes Control_L, Shift_L, a. */
            if (shifted) {
                xkb_keycode_t shift;
                int unused;
                if (find_key(keymap, "Shift_L", &shift, &unused)) combos[i].codes[combos[i].count++] = shift;
            }
            combos[i].codes[combos[i].count++] = code;
        }
        free(copy);
    }

    /* The connection is made only after every argument has passed, so a bad name sends nothing at
       all. NULL makes libwayland use WAYLAND_DISPLAY. */
    struct wl_display *display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "virtual-keyboard: cannot connect to the Wayland display\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    /* One roundtrip lets the registry deliver every current global to on_global before seat and
       manager are tested. */
    wl_display_roundtrip(display);
    if (seat == NULL || manager == NULL) {
        fprintf(stderr, "virtual-keyboard: the compositor offers no %s\n",
                seat == NULL ? "wl_seat" : manager_interface.name);
        return 1;
    }

    /* This is create_virtual_keyboard (opcode 0). NULL fills the new-id slot, and the returned
       proxy speaks the keyboard interface. */
    struct wl_proxy *keyboard =
        wl_proxy_marshal_flags(manager, 0, &zwp_virtual_keyboard_v1_interface, 1, 0, seat, NULL);
    char *text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    /* The size includes the terminating NUL, and the keymap request announces exactly that size. */
    size_t size = strlen(text) + 1;
    int fd = memfd_create("nimbra-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != (ssize_t)size) {
        perror("virtual-keyboard: keymap");
        return 1;
    }
    free(text);
    wl_proxy_marshal_flags(keyboard, KEYMAP, NULL, 1, 0, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
    close(fd);

    /* This state mirrors the keys sent so far, so each modifiers request matches what is held
       down. */
    struct xkb_state *state = xkb_state_new(keymap);
    for (int i = 1; i < argc; i++) {
        /* Keys go down in order and come up in reverse: ctrl+alt+f presses Control_L, Alt_L, f and
           releases f, Alt_L, Control_L. The roundtrip then flushes the requests and waits for the
           compositor before the next combination, and it also reveals a broken connection. */
        for (int k = 0; k < combos[i].count; k++) send_key(keyboard, state, combos[i].codes[k], 1);
        for (int k = combos[i].count - 1; k >= 0; k--) send_key(keyboard, state, combos[i].codes[k], 0);
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "virtual-keyboard: the connection broke\n");
            return 1;
        }
    }
    /* WL_MARSHAL_FLAG_DESTROY frees the proxy along with the request. The roundtrip after it makes
       sure the destroy reaches the compositor before disconnecting. */
    wl_proxy_marshal_flags(keyboard, DESTROY, NULL, 1, WL_MARSHAL_FLAG_DESTROY);
    wl_display_roundtrip(display);

    xkb_state_unref(state);
    free(combos);
    wl_proxy_destroy(manager);
    wl_seat_destroy(seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return 0;
}
