// Screenshots, key presses and the overview in a GNOME Shell session of
// scripts/wayland-session. Runs under gjs inside the rig's tree, on the
// session's bus.
//
//   gjs wayland-gnome-tools.js shot FILE.png
//   gjs wayland-gnome-tools.js key COMBO...      e.g. Return, ctrl+alt+super+f
//   gjs wayland-gnome-tools.js click X Y         the left button at (X, Y)
//   gjs wayland-gnome-tools.js hide-overview     after the shell's start (READY=1)
//   gjs wayland-gnome-tools.js hold-keyboard     a virtual keyboard until killed
//
// Exit status 0 on success, 1 with a message on standard error.

const {Gio, GLib} = imports.gi;

const bus = Gio.DBus.session;

function call(dest, path, iface, method, params = null, replyType = null) {
    return bus.call_sync(dest, path, iface, method, params,
        replyType ? new GLib.VariantType(replyType) : null, Gio.DBusCallFlags.NONE, 10000, null);
}

function dbus(method, params, replyType) {
    return call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', method, params, replyType);
}

// Owns a well-known name on this connection unless someone else does.
function own(name) {
    const DO_NOT_QUEUE = 4, PRIMARY_OWNER = 1, ALREADY_OWNER = 4;
    const [reply] = dbus('RequestName', new GLib.Variant('(su)', [name, DO_NOT_QUEUE]), '(u)').deepUnpack();
    return reply === PRIMARY_OWNER || reply === ALREADY_OWNER;
}

function release(name) {
    dbus('ReleaseName', new GLib.Variant('(s)', [name]), '(u)');
}

// The shell takes screenshots only for callers owning a name it trusts,
// which differs between releases: try each until one is let in.
function shot(file) {
    const trusted = ['org.gnome.SettingsDaemon.MediaKeys', 'org.gnome.Screenshot'];
    const refusals = [];
    for (const name of trusted) {
        if (!own(name)) {
            refusals.push(`${name} is owned by another client`);
            continue;
        }
        try {
            const [ok] = call('org.gnome.Shell.Screenshot', '/org/gnome/Shell/Screenshot',
                'org.gnome.Shell.Screenshot', 'Screenshot', new GLib.Variant('(bbs)', [false, false, file]),
                '(bs)').deepUnpack();
            if (ok)
                return 0;
            refusals.push(`as ${name}: the shell answered false`);
        } catch (e) {
            refusals.push(`as ${name}: ${e.message}`);
        } finally {
            release(name);
        }
    }
    printerr(`gnome-tools: no screenshot: ${refusals.join('; ')}`);
    return 1;
}

const KEYSYMS = {
    ctrl: 0xffe3, control: 0xffe3, shift: 0xffe1, alt: 0xffe9, super: 0xffeb, meta: 0xffeb, logo: 0xffeb,
    win: 0xffeb, Return: 0xff0d, Escape: 0xff1b, Tab: 0xff09, BackSpace: 0xff08, Delete: 0xffff,
    space: 0x20, Home: 0xff50, Left: 0xff51, Up: 0xff52, Right: 0xff53, Down: 0xff54, End: 0xff57,
    Page_Up: 0xff55, Page_Down: 0xff56,
};
for (let i = 1; i <= 12; i++)
    KEYSYMS[`F${i}`] = 0xffbe + i - 1;

function keysym(name) {
    if (name in KEYSYMS)
        return KEYSYMS[name];
    // A printable Latin-1 character is its own keysym.
    if (name.length === 1 && name.charCodeAt(0) >= 0x20 && name.charCodeAt(0) <= 0xff)
        return name.charCodeAt(0);
    throw new Error(`unknown key '${name}'`);
}

const RIG_KEYBOARD = 'com.brisval.NimbraRig.Keyboard';
const RIG_KEYBOARD_PATH = '/com/brisval/NimbraRig/Keyboard';
const RIG_KEYBOARD_XML = `<node><interface name="${RIG_KEYBOARD}">
  <method name="Press"><arg type="as" direction="in" name="combos"/></method>
  <method name="Click"><arg type="i" direction="in" name="x"/><arg type="i" direction="in" name="y"/></method>
</interface></node>`;

// The session's keyboard and pointer: notify(keysym, pressed) and
// click(x, y) with the left button.
function remoteDesktopSession() {
    const service = 'org.gnome.Mutter.RemoteDesktop';
    const [session] = call(service, '/org/gnome/Mutter/RemoteDesktop', service, 'CreateSession', null, '(o)')
        .deepUnpack();
    const iface = `${service}.Session`;
    call(service, session, iface, 'Start');
    const send = (method, signature, values) => call(service, session, iface, method,
        new GLib.Variant(signature, values));
    const BTN_LEFT = 0x110;
    return {
        notify: (sym, pressed) => send('NotifyKeyboardKeysym', '(ub)', [sym, pressed]),
        // Absolute motion needs a screen cast stream, which a headless shell
        // without PipeWire cannot start: the pointer goes to the top-left
        // corner first, then by the offset (virtual devices move unaccelerated).
        click: (x, y) => {
            send('NotifyPointerMotionRelative', '(dd)', [-100000, -100000]);
            send('NotifyPointerMotionRelative', '(dd)', [x, y]);
            for (const pressed of [true, false])
                send('NotifyPointerButton', '(ib)', [BTN_LEFT, pressed]);
        },
    };
}

// Presses each combination's keys in order and lets go in reverse.
function press(notify, combos) {
    const sequences = combos.map(combo => combo.split('+').map(keysym));
    for (const keys of sequences) {
        for (const sym of keys)
            notify(sym, true);
        for (const sym of [...keys].reverse())
            notify(sym, false);
    }
}

// The keys go through the keyboard that hold-keyboard keeps plugged in. A
// session of its own would bring a new virtual keyboard whose first keys
// the shell may take before the device is ready, and drop: a shortcut then
// arrives without its Ctrl now and then.
function key(combos) {
    combos.forEach(combo => combo.split('+').forEach(keysym));
    call(RIG_KEYBOARD, RIG_KEYBOARD_PATH, RIG_KEYBOARD, 'Press', new GLib.Variant('(as)', [combos]), null);
    return 0;
}

function click(x, y) {
    call(RIG_KEYBOARD, RIG_KEYBOARD_PATH, RIG_KEYBOARD, 'Click', new GLib.Variant('(ii)', [x, y]), null);
    return 0;
}

// A remote desktop session brings its own virtual keyboard; this one stays
// plugged in until the process ends, as a real keyboard would, and takes
// the key tool's presses on the session bus.
function holdKeyboard() {
    const input = remoteDesktopSession();
    // The keyboard is plugged in with its first key: a Shift alone.
    press(input.notify, ['shift']);
    const service = Gio.DBusExportedObject.wrapJSObject(RIG_KEYBOARD_XML, {
        Press(combos) {
            press(input.notify, combos);
        },
        Click(x, y) {
            input.click(x, y);
        },
    });
    service.export(bus, RIG_KEYBOARD_PATH);
    if (!own(RIG_KEYBOARD))
        throw new Error(`${RIG_KEYBOARD} is owned by another client`);
    print('keyboard ready');
    // The shell closes the session (and unplugs the keyboard) when this
    // process's connection goes.
    new GLib.MainLoop(null, false).run();
    return 0;
}

function overviewActive() {
    const [value] = call('org.gnome.Shell', '/org/gnome/Shell', 'org.freedesktop.DBus.Properties', 'Get',
        new GLib.Variant('(ss)', ['org.gnome.Shell', 'OverviewActive']), '(v)').deepUnpack();
    return value.deepUnpack();
}

function sleep(ms) {
    GLib.usleep(ms * 1000);
}

// The shell opens the overview just after its start (after READY=1, later
// still on a busy machine): wait for it to open, close it and see that it
// stays closed. A shell that has not opened it within 20 s is left alone.
function hideOverview() {
    const now = () => GLib.get_monotonic_time() / 1000;
    let deadline = now() + 20000;
    while (!overviewActive()) {
        if (now() > deadline) {
            printerr('gnome-tools: the overview did not open at the start; nothing to close');
            return 0;
        }
        sleep(20);
    }
    deadline = now() + 20000;
    let closedSince = now();
    while (now() < deadline) {
        if (overviewActive()) {
            call('org.gnome.Shell', '/org/gnome/Shell', 'org.freedesktop.DBus.Properties', 'Set',
                new GLib.Variant('(ssv)', ['org.gnome.Shell', 'OverviewActive', new GLib.Variant('b', false)]));
            closedSince = now();
        } else if (now() - closedSince > 300) {
            return 0;
        }
        sleep(20);
    }
    printerr('gnome-tools: the overview did not stay closed');
    return 1;
}

function main(args) {
    const [command, ...rest] = args;
    try {
        if (command === 'shot' && rest.length === 1)
            return shot(rest[0]);
        if (command === 'key' && rest.length > 0)
            return key(rest);
        if (command === 'click' && rest.length === 2 && rest.every(v => /^[0-9]+$/.test(v)))
            return click(Number(rest[0]), Number(rest[1]));
        if (command === 'hide-overview' && rest.length === 0)
            return hideOverview();
        if (command === 'hold-keyboard' && rest.length === 0)
            return holdKeyboard();
    } catch (e) {
        printerr(`gnome-tools: ${command}: ${e.message}`);
        return 1;
    }
    printerr('usage: gjs wayland-gnome-tools.js shot FILE.png | key COMBO... | click X Y | hide-overview | hold-keyboard');
    return 1;
}

imports.system.exit(main(ARGV));
