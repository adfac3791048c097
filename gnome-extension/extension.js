// Lets the BRISVAL NIMBRA program see the shell's windows and draw its
// backdrop among them. The program decides everything (which window is
// locked, the look, the mode); this extension only reports and draws, and
// only while the program is connected.

import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

import {Service} from './service.js';

export default class NimbraExtension extends Extension {
    enable() {
        this._service = new Service(this.path, this.getSettings());
        this._service.enable();
    }

    disable() {
        this._service.disable();
        this._service = null;
    }
}
