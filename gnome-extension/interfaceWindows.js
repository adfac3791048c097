// The program's own windows (its panel, its settings window) placed and
// raised where the program asks: a Wayland client cannot say where its
// windows go. A window is found by its title among the program's process's
// windows; one that has not appeared yet is waited for briefly.

import GLib from 'gi://GLib';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';

const WAIT_MS = 5000;
const STEP_MS = 25;

function programWindow(pid, title) {
    return global.get_window_actors().map(actor => actor.meta_window)
        .find(window => window.get_pid() === pid && window.get_title() === title) ?? null;
}

export class InterfaceWindows {
    constructor() {
        this._waits = new Set();
        this._shown = new Map();  // window -> its 'shown' handler
    }

    // (x, y): the frame's top-left corner in stage coordinates; the shell
    // keeps the window inside the work area. A frameless window (the panel)
    // stays above the others, as a menu would.
    place(pid, title, x, y, frameless) {
        this._when(pid, title, window => {
            window.move_frame(true, x, y);
            if (frameless)
                window.make_above();
            Main.activateWindow(window, global.get_current_time());
        });
    }

    raise(pid, title) {
        this._when(pid, title, window => Main.activateWindow(window, global.get_current_time()));
    }

    destroy() {
        for (const id of this._waits)
            GLib.source_remove(id);
        this._waits.clear();
        for (const [window, id] of this._shown)
            window.disconnect(id);
        this._shown.clear();
    }

    _when(pid, title, act) {
        const now = programWindow(pid, title);
        if (now) {
            this._onceShown(now, act);
            return;
        }
        let waited = 0;
        const id = GLib.timeout_add(GLib.PRIORITY_DEFAULT, STEP_MS, () => {
            waited += STEP_MS;
            const window = programWindow(pid, title);
            if (window)
                this._onceShown(window, act);
            if (!window && waited < WAIT_MS)
                return GLib.SOURCE_CONTINUE;
            this._waits.delete(id);
            return GLib.SOURCE_REMOVE;
        });
        this._waits.add(id);
    }

    // A window is listed before the shell places it where it places new
    // windows; a move before then would be undone.
    _onceShown(window, act) {
        const actor = window.get_compositor_private();
        if (actor?.visible && actor.is_mapped()) {
            act(window);
            return;
        }
        const earlier = this._shown.get(window);
        if (earlier)
            window.disconnect(earlier);
        this._shown.set(window, window.connect('shown', () => {
            window.disconnect(this._shown.get(window));
            this._shown.delete(window);
            act(window);
        }));
    }
}
