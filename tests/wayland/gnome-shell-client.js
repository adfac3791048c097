// A stand-in for the program on the GNOME Shell extension's D-Bus object:
// one connection that stays, driven line by line. Runs under gjs inside a
// GNOME session of scripts/wayland-session.
//
//   gjs -m gnome-shell-client.js < requests > answers
//
// A request is METHOD or METHOD<TAB>ARGUMENTS (GVariant text, a tuple); the
// answer is one line: the reply as GVariant text or "error: MESSAGE". The
// signals the extension sends this connection are printed as they come,
// "signal: NAME ARGUMENTS", and a request "signals" answers with how many
// of each came so far.

import Gio from 'gi://Gio';
import GLib from 'gi://GLib';

const bus = Gio.DBus.session;
const counts = {};
bus.signal_subscribe('org.gnome.Shell', 'com.brisval.Nimbra.Shell1', null, '/com/brisval/Nimbra', null,
    Gio.DBusSignalFlags.NONE, (_c, _sender, _path, _iface, name, params) => {
        counts[name] = (counts[name] ?? 0) + 1;
        if (name !== 'WindowsChanged')
            print(`signal: ${name} ${params.print(false)}`);
    });

const input = new Gio.DataInputStream({base_stream: new Gio.UnixInputStream({fd: 0})});
const loop = new GLib.MainLoop(null, false);

function answer(line) {
    const [method, text] = line.split('\t');
    if (method === 'signals') {
        print(JSON.stringify(counts));
        return;
    }
    const params = text ? GLib.Variant.parse(null, text, null, null) : null;
    bus.call('org.gnome.Shell', '/com/brisval/Nimbra', 'com.brisval.Nimbra.Shell1', method, params, null,
        Gio.DBusCallFlags.NONE, 10000, null, (connection, result) => {
            try {
                print(connection.call_finish(result).print(true));
            } catch (e) {
                print(`error: ${e.message}`);
            }
            next();
        });
}

function next() {
    input.read_line_async(GLib.PRIORITY_DEFAULT, null, (stream, result) => {
        const [bytes] = stream.read_line_finish_utf8(result);
        if (bytes === null) {
            loop.quit();
            return;
        }
        if (bytes.startsWith('signals')) {
            answer(bytes);
            next();
        } else {
            answer(bytes);
        }
    });
}

next();
loop.run();
