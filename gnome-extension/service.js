// The D-Bus object the program talks to, on the shell's own session-bus
// connection. The first connection of the shell's own user to register is
// the program; every other caller is refused while it stays, and when its
// connection goes (the program ended or crashed) the backdrop goes with it.

import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';

import {Backdrop} from './backdrop.js';
import {InterfaceWindows} from './interfaceWindows.js';
import {CHANGED, INTERFACE_NAME, INTERFACE_XML, OBJECT_PATH} from './interface.js';
import {PanelButton} from './panelButton.js';
import {parseStyle, StyleError} from './style.js';
import {findWindow, WindowWatch} from './windows.js';

const VERSION = 1;
const SHORTCUT = 'toggle-backdrop';
const DENIED = 'org.freedesktop.DBus.Error.AccessDenied';
const INVALID = 'org.freedesktop.DBus.Error.InvalidArgs';
const WINDOWS_TYPE = 'a(tsussiiiib)';

class Refusal extends Error {
    constructor(name, message) {
        super(message);
        this.dbusName = name;
    }
}

function busCall(method, sender, replyType) {
    return new Promise((resolve, reject) => {
        Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', method,
            new GLib.Variant('(s)', [sender]), new GLib.VariantType(replyType), Gio.DBusCallFlags.NONE, -1, null,
            (connection, result) => {
                try {
                    resolve(connection.call_finish(result).deepUnpack()[0]);
                } catch (e) {
                    reject(e);
                }
            });
    });
}

export class Service {
    constructor(extensionPath, settings) {
        this._path = extensionPath;
        this._settings = settings;
        this._client = null;  // {name, pid, watch}
        this._backdrop = new Backdrop(`${extensionPath}/grain.png`);
        this._windows = new WindowWatch(what => this._windowsChanged(what), () => this._backdrop.actor
            ? {actor: this._backdrop.actor, mode: this._backdrop.mode, pid: this._client.pid} : null);
        this._button = null;
        this._interface = new InterfaceWindows();
        this._object = null;
    }

    enable() {
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._object.export(Gio.DBus.session, OBJECT_PATH);
    }

    disable() {
        if (this._client)
            this._emit('Released', null);
        this._forget();
        this._object.unexport();
        this._object = null;
    }

    // --- methods: each gets its invocation, to know who calls ---------------
    RegisterAsync(_params, invocation) {
        this._register(invocation.get_sender())
            .then(() => invocation.return_value(new GLib.Variant('(u)', [VERSION])))
            .catch(e => this._fail(invocation, e));
    }

    GetWindowsAsync(_params, invocation) {
        this._answer(invocation, () => new GLib.Variant(`(${WINDOWS_TYPE}t)`,
            [this._windows.windows(), this._windows.focus()]));
    }

    GetMonitorsAsync(_params, invocation) {
        this._answer(invocation, () => {
            const {monitors, primaryIndex} = Main.layoutManager;
            const ordered = [...monitors.keys()].sort((a, b) => (b === primaryIndex) - (a === primaryIndex));
            return new GLib.Variant('(a(iiiiiiii))', [ordered.map(i => {
                const m = monitors[i];
                const work = Main.layoutManager.getWorkAreaForMonitor(i);
                return [m.x, m.y, m.width, m.height, work.x, work.y, work.width, work.height];
            })]);
        });
    }

    ActivateAsync([id], invocation) {
        this._answer(invocation, () => {
            const window = findWindow(id);
            if (!window)
                throw new Refusal(INVALID, `no window ${id}`);
            Main.activateWindow(window, global.get_current_time());
            return null;
        });
    }

    ShowBackdropAsync(_params, invocation) {
        this._answer(invocation, () => {
            const [id, mode, values, cutouts] = invocation.get_parameters().recursiveUnpack();
            if (mode !== 'stationary' && mode !== 'compatibility')
                throw new Refusal(INVALID, `mode is stationary or compatibility, not '${mode}'`);
            if (id === 0 ? mode !== 'compatibility' : !findWindow(id))
                throw new Refusal(INVALID, `no window ${id}`);
            this._backdrop.show(id, mode, parseStyle(values), cutouts);
            this._windows.mark(CHANGED.stacking);
            return null;
        });
    }

    RestyleBackdropAsync(_params, invocation) {
        this._answer(invocation, () => {
            const [values] = invocation.get_parameters().recursiveUnpack();
            this._backdrop.restyle(parseStyle(values));
            return null;
        });
    }

    HideBackdropAsync(_params, invocation) {
        this._answer(invocation, () => {
            this._backdrop.hide();
            this._windows.mark(CHANGED.stacking);
            return null;
        });
    }

    SetShortcutAsync([accelerators], invocation) {
        this._answer(invocation, () => {
            // The shell rebinds the key as soon as the setting changes.
            this._settings.set_strv(SHORTCUT, accelerators);
            return null;
        });
    }

    SetPanelButtonAsync([visible], invocation) {
        this._answer(invocation, () => {
            this._showButton(visible);
            return null;
        });
    }

    PlaceWindowAsync([title, x, y, frameless], invocation) {
        this._answer(invocation, () => {
            this._interface.place(this._client.pid, title, x, y, frameless);
            return null;
        });
    }

    RaiseWindowAsync([title], invocation) {
        this._answer(invocation, () => {
            this._interface.raise(this._client.pid, title);
            return null;
        });
    }

    // Open to any caller of the shell's user, as is the next: they name no
    // window's title.
    DescribePanelButtonAsync(_params, invocation) {
        invocation.return_value(new GLib.Variant('(b(iiii))',
            [this._button !== null, this._button?.rect() ?? [0, 0, 0, 0]]));
    }

    DescribeBackdropAsync(_params, invocation) {
        invocation.return_value(new GLib.Variant('(sasa(iiii))',
            [this._backdrop.mode, this._backdrop.stacking(), this._backdrop.covered()]));
    }

    // --- the program's connection -------------------------------------------
    async _register(sender) {
        const [uid, pid] = await Promise.all([
            busCall('GetConnectionUnixUser', sender, '(u)'),
            busCall('GetConnectionUnixProcessID', sender, '(u)'),
        ]);
        if (uid !== new Gio.Credentials().get_unix_user())
            throw new Refusal(DENIED, 'only a program of the shell\'s own user may register');
        if (this._client && this._client.name !== sender)
            throw new Refusal(DENIED, `another program (pid ${this._client.pid}) is registered`);
        if (this._client)
            return;
        const watch = Gio.bus_watch_name_on_connection(Gio.DBus.session, sender, Gio.BusNameWatcherFlags.NONE,
            null, () => this._forget());
        this._client = {name: sender, pid, watch};
        this._windows.start();
        Main.wm.addKeybinding(SHORTCUT, this._settings, Meta.KeyBindingFlags.NONE,
            Shell.ActionMode.NORMAL | Shell.ActionMode.OVERVIEW, () => this._emit('ShortcutPressed', null));
    }

    // The program is gone (or the extension is going): nothing it asked for
    // stays on the screen.
    _forget() {
        this._backdrop.hide();
        this._showButton(false);
        this._interface.destroy();
        if (!this._client)
            return;
        Main.wm.removeKeybinding(SHORTCUT);
        this._windows.stop();
        Gio.bus_unwatch_name(this._client.watch);
        this._client = null;
    }

    _answer(invocation, work) {
        try {
            if (invocation.get_sender() !== this._client?.name)
                throw new Refusal(DENIED, 'this extension answers only the BRISVAL NIMBRA program that registered');
            invocation.return_value(work());
        } catch (e) {
            this._fail(invocation, e);
        }
    }

    _fail(invocation, e) {
        if (e instanceof Refusal)
            invocation.return_dbus_error(e.dbusName, e.message);
        else if (e instanceof StyleError)
            invocation.return_dbus_error(INVALID, e.message);
        else
            invocation.return_dbus_error('org.freedesktop.DBus.Error.Failed', `${e}`);
    }

    _emit(name, params) {
        Gio.DBus.session.emit_signal(this._client.name, OBJECT_PATH, INTERFACE_NAME, name, params);
    }

    _windowsChanged(what) {
        if (what & (CHANGED.geometry | CHANGED.windows))
            this._backdrop.windowsChanged();
        this._emit('WindowsChanged', new GLib.Variant(`(u${WINDOWS_TYPE}t)`,
            [what, this._windows.windows(), this._windows.focus()]));
    }

    _showButton(visible) {
        if (visible && !this._button) {
            this._button = new PanelButton(`${this._path}/icons/nimbra-symbolic.svg`,
                rect => this._emit('PanelRequested', new GLib.Variant('(iiii)', rect)));
        } else if (!visible && this._button) {
            this._button.destroy();
            this._button = null;
        }
    }
}
