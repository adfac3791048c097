// The program's button in the top bar, for desktops without a tray: a click
// asks the program to open its panel and says where the button is.

import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import St from 'gi://St';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import * as PanelMenu from 'resource:///org/gnome/shell/ui/panelMenu.js';

const ROLE = 'brisval-nimbra';

export class PanelButton {
    constructor(iconFile, onClicked) {
        this._button = new PanelMenu.Button(0.5, 'BRISVAL NIMBRA', true);
        this._button.add_child(new St.Icon({
            gicon: Gio.icon_new_for_string(iconFile),
            style_class: 'system-status-icon',
        }));
        const clicked = () => {
            onClicked(this.rect());
            return Clutter.EVENT_STOP;
        };
        this._button.connect('button-press-event', clicked);
        this._button.connect('touch-event', (_actor, event) =>
            event.type() === Clutter.EventType.TOUCH_BEGIN ? clicked() : Clutter.EVENT_PROPAGATE);
        Main.panel.addToStatusArea(ROLE, this._button);
    }

    // [x, y, width, height] in stage coordinates.
    rect() {
        const [x, y] = this._button.get_transformed_position();
        const [width, height] = this._button.get_transformed_size();
        return [x, y, width, height].map(Math.round);
    }

    destroy() {
        this._button.destroy();
        this._button = null;
    }
}
