// The shell's windows as the program sees them, and the changes it hears
// of: every change marks what changed, and one report goes out just before
// the next frame is drawn, however many changes came within it. Nothing is
// connected while no program listens.

import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';

import {CHANGED} from './interface.js';

const WINDOW_SIGNALS = [
    ['position-changed', CHANGED.geometry],
    ['size-changed', CHANGED.geometry],
    ['notify::title', CHANGED.windows],
    ['notify::minimized', CHANGED.windows],
    ['notify::wm-class', CHANGED.windows],
];

function listed(window) {
    return !window.is_override_redirect() && !window.skip_taskbar;
}

export function windowId(window) {
    return window.get_stable_sequence();
}

function appId(window) {
    const app = Shell.WindowTracker.get_default().get_window_app(window);
    if (app && !app.is_window_backed())
        return app.get_id() ?? '';
    return window.get_sandboxed_app_id() ?? window.get_gtk_application_id() ?? '';
}

export class WindowWatch {
    // `backdrop()` says where the program's backdrop is ({actor, mode, pid})
    // or null, for the list to show it where the shell stacks it.
    constructor(onChanged, backdrop) {
        this._onChanged = onChanged;
        this._backdrop = backdrop;
        this._pending = 0;
        this._later = 0;
        this._watched = new Map();  // Meta.Window -> its handler ids
        this._displayHandlers = [];
        this._monitorsHandler = 0;
    }

    start() {
        const display = global.display;
        this._displayHandlers = [
            display.connect('window-created', (_d, window) => {
                this._watch(window);
                this.mark(CHANGED.windows);
            }),
            display.connect('restacked', () => this.mark(CHANGED.stacking)),
            display.connect('notify::focus-window', () => this.mark(CHANGED.focus)),
        ];
        this._monitorsHandler = Main.layoutManager.connect('monitors-changed',
            () => this.mark(CHANGED.monitors));
        for (const actor of global.get_window_actors())
            this._watch(actor.meta_window);
    }

    stop() {
        for (const id of this._displayHandlers)
            global.display.disconnect(id);
        this._displayHandlers = [];
        if (this._monitorsHandler)
            Main.layoutManager.disconnect(this._monitorsHandler);
        this._monitorsHandler = 0;
        for (const [window, ids] of this._watched)
            ids.forEach(id => window.disconnect(id));
        this._watched.clear();
        if (this._later)
            global.compositor.get_laters().remove(this._later);
        this._later = 0;
        this._pending = 0;
    }

    _watch(window) {
        if (this._watched.has(window))
            return;
        const ids = WINDOW_SIGNALS.map(([name, what]) => window.connect(name, () => this.mark(what)));
        ids.push(window.connect('unmanaged', () => {
            this._watched.get(window)?.forEach(id => window.disconnect(id));
            this._watched.delete(window);
            this.mark(CHANGED.windows);
        }));
        this._watched.set(window, ids);
    }

    mark(what) {
        this._pending |= what;
        if (this._later)
            return;
        this._later = global.compositor.get_laters().add(Meta.LaterType.BEFORE_REDRAW, () => {
            const pending = this._pending;
            this._pending = 0;
            this._later = 0;
            this._onChanged(pending);
            return GLib.SOURCE_REMOVE;
        });
    }

    // Bottom to top, as the window group stacks them. The program's backdrop
    // is listed too, as window 0 owned by the program: below the window it
    // was put under (where the shell keeps it), or over all windows in
    // compatibility mode. The program checks its place from this list.
    windows() {
        const backdrop = this._backdrop();
        const backdropEntry = () => [0, '', backdrop.pid, '', '', 0, 0, global.stage.width, global.stage.height, false];
        const list = [];
        for (const actor of global.window_group.get_children()) {
            if (backdrop && actor === backdrop.actor) {
                list.push(backdropEntry());
                continue;
            }
            const window = actor.meta_window;
            if (!window || !listed(window))
                continue;
            const r = window.get_frame_rect();
            list.push([windowId(window), window.get_title() ?? '', window.get_pid(), window.get_wm_class() ?? '',
                appId(window), r.x, r.y, r.width, r.height, window.minimized]);
        }
        if (backdrop?.mode === 'compatibility')
            list.push(backdropEntry());
        return list;
    }

    focus() {
        const window = global.display.focus_window;
        return window ? windowId(window) : 0;
    }
}

export function findWindow(id) {
    return global.get_window_actors().map(a => a.meta_window).find(w => w && windowId(w) === id) ?? null;
}
