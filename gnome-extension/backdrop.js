// The backdrop the shell draws for the program: blur, tint, mist and grain
// layers behind the locked window.
//
// Stationary: one actor over the whole screen inside the window group,
// directly below the locked window's actor. Mutter restacks its own actors
// on every change and pushes foreign ones up, so the actor is put back on
// every `restacked` and whenever an actor joins the group.
//
// Compatibility: one non-reactive group above all windows and below the top
// bar, covering everything but a hole over the locked window's frame and its
// cut-outs (given relative to the frame, so they follow it).
//
// Nothing here runs per frame while nothing changes.

import Clutter from 'gi://Clutter';
import GObject from 'gi://GObject';
import Shell from 'gi://Shell';
import St from 'gi://St';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';

import {coverRects} from './geometry.js';
import {blurProperties, fillCss, layers} from './style.js';
import {findWindow, windowId} from './windows.js';

function blurEffect(radius) {
    const hasRadius = !!GObject.Object.find_property.call(Shell.BlurEffect, 'radius');
    return new Shell.BlurEffect({mode: Shell.BlurMode.BACKGROUND, brightness: 1,
        ...blurProperties(hasRadius, radius)});
}

// One rectangle of the backdrop with the style's layers, bottom to top.
function layerActor(rect, style, grainFile) {
    const box = new St.Widget({reactive: false, x: rect.x, y: rect.y, width: rect.width, height: rect.height,
        layout_manager: new Clutter.BinLayout()});
    for (const layer of layers(style)) {
        const child = new St.Widget({reactive: false, x_expand: true, y_expand: true});
        if (layer === 'blur')
            child.add_effect(blurEffect(style.blurRadius));
        else if (layer === 'tint' || layer === 'mist')
            child.set_style(fillCss(style[layer]));
        else if (layer === 'grain')
            child.set_style(`background-image: url("file://${grainFile}"); background-repeat: repeat;`);
        if (layer === 'grain')
            child.opacity = Math.round(style.grain * 255);
        box.add_child(child);
    }
    return box;
}

function screenRect() {
    return {x: 0, y: 0, width: global.stage.width, height: global.stage.height};
}

export class Backdrop {
    constructor(grainFile) {
        this._grainFile = grainFile;
        this._shown = null;  // {mode, window, style, cutouts}
        this._actor = null;
        this._pieces = [];
        this._handlers = [];
    }

    get mode() {
        return this._shown?.mode ?? '';
    }

    // The actor the window list shows, or null while hidden.
    get actor() {
        return this._actor;
    }

    // Showing again in the same mode and look only moves the backdrop (the
    // program sends new holes as windows move).
    show(window, mode, style, cutouts) {
        const same = this._shown?.mode === mode && JSON.stringify(this._shown.style) === JSON.stringify(style);
        if (same) {
            Object.assign(this._shown, {window, cutouts});
            if (mode === 'stationary')
                this._placeBelow();
            else
                this._placeHole();
            return;
        }
        this.hide();
        this._shown = {mode, window, style, cutouts};
        this._build();
    }

    restyle(style) {
        if (!this._shown)
            return;
        this._shown.style = style;
        this._teardown();
        this._build();
    }

    hide() {
        this._teardown();
        this._shown = null;
    }

    // After the program's windows report: the hole follows its window.
    windowsChanged() {
        if (this._shown?.mode === 'compatibility')
            this._placeHole();
    }

    // The window group bottom to top, for checks.
    stacking() {
        return global.window_group.get_children().map(actor => {
            if (actor === this._actor)
                return 'backdrop';
            const window = actor.meta_window;
            return window ? `window:${windowId(window)}` : 'other';
        });
    }

    covered() {
        return this._pieces.map(p => [p.x, p.y, p.width, p.height]);
    }

    _build() {
        const {mode} = this._shown;
        if (mode === 'stationary') {
            this._actor = layerActor(screenRect(), this._shown.style, this._grainFile);
            global.window_group.add_child(this._actor);
            this._handlers = [
                [global.display, global.display.connect('restacked', () => this._placeBelow())],
                [global.window_group, global.window_group.connect('child-added', () => this._placeBelow())],
            ];
            this._placeBelow();
        } else {
            this._actor = new St.Widget({reactive: false, x: 0, y: 0});
            Main.layoutManager.uiGroup.insert_child_above(this._actor, global.window_group);
            this._placeHole();
        }
    }

    _teardown() {
        for (const [object, id] of this._handlers)
            object.disconnect(id);
        this._handlers = [];
        this._actor?.destroy();
        this._actor = null;
        this._pieces = [];
    }

    _placeBelow() {
        const window = findWindow(this._shown.window);
        const target = window?.get_compositor_private();
        if (!target || target.get_parent() !== global.window_group)
            return;
        if (this._actor.get_next_sibling() !== target)
            global.window_group.set_child_below_sibling(this._actor, target);
    }

    _placeHole() {
        const holes = [];
        if (this._shown.window === 0) {
            for (const [x, y, width, height] of this._shown.cutouts)
                holes.push({x, y, width, height});
        }
        const window = this._shown.window === 0 ? null : findWindow(this._shown.window);
        if (window && !window.minimized) {
            const frame = window.get_frame_rect();
            holes.push({x: frame.x, y: frame.y, width: frame.width, height: frame.height});
            for (const [x, y, width, height] of this._shown.cutouts)
                holes.push({x: frame.x + x, y: frame.y + y, width, height});
        }
        const rects = coverRects(screenRect(), holes);
        if (rects.length === this._pieces.length) {
            rects.forEach((r, i) => {
                this._pieces[i].set_position(r.x, r.y);
                this._pieces[i].set_size(r.width, r.height);
            });
            return;
        }
        this._actor.destroy_all_children();
        this._pieces = rects.map(r => {
            const piece = layerActor(r, this._shown.style, this._grainFile);
            this._actor.add_child(piece);
            return piece;
        });
    }
}
