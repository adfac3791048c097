// The shell's windows as the program sees them, and the changes it hears
// of: every change marks what changed, and one report goes out just before
// the next frame is drawn, however many changes came within it. Nothing is
// connected while no program listens.

import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';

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
    constructor(onChanged) {
        this._onChanged = onChanged;
        this._pending = 0;
        this._later = 0;
        this._watched = new Map();  // Meta.Window -> its handler ids
        this._displayHandlers = [];
    }

    start() {
        const display = global.display;
        this._displayHandlers = [
            display.connect('window-created', (_d, window) => {
                this._watch(window);
                this._mark(CHANGED.windows);
            }),
            display.connect('restacked', () => this._mark(CHANGED.stacking)),
            display.connect('notify::focus-window', () => this._mark(CHANGED.focus)),
        ];
        for (const actor of global.get_window_actors())
            this._watch(actor.meta_window);
    }

    stop() {
        for (const id of this._displayHandlers)
            global.display.disconnect(id);
        this._displayHandlers = [];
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
        const ids = WINDOW_SIGNALS.map(([name, what]) => window.connect(name, () => this._mark(what)));
        ids.push(window.connect('unmanaged', () => {
            this._watched.get(window)?.forEach(id => window.disconnect(id));
            this._watched.delete(window);
            this._mark(CHANGED.windows);
        }));
        this._watched.set(window, ids);
    }

    _mark(what) {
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

    // Bottom to top, as the window group stacks them.
    windows() {
        return global.get_window_actors()
            .map(actor => actor.meta_window)
            .filter(window => window && listed(window))
            .map(window => {
                const r = window.get_frame_rect();
                return [windowId(window), window.get_title() ?? '', window.get_pid(), window.get_wm_class() ?? '',
                    appId(window), r.x, r.y, r.width, r.height, window.minimized];
            });
    }

    focus() {
        const window = global.display.focus_window;
        return window ? windowId(window) : 0;
    }
}

export function findWindow(id) {
    return global.get_window_actors().map(a => a.meta_window).find(w => w && windowId(w) === id) ?? null;
}
