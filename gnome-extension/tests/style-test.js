import {blurProperties, fillCss, layers, parseStyle} from '../style.js';
import {equal, run, throws} from './check.js';

const cases = {
    'a full style maps to colour, opacities and a radius'() {
        const style = parseStyle({tint: 0x80102030, mist: 0x40f0f0f0, grain: 0.1, blur: true, 'blur-radius': 30.4});
        equal(style, {
            tint: {red: 0x10, green: 0x20, blue: 0x30, alpha: 128 / 255},
            mist: {red: 0xf0, green: 0xf0, blue: 0xf0, alpha: 64 / 255},
            grain: 0.1, blurRadius: 30,
        });
        equal(fillCss(style.tint), 'background-color: rgba(16, 32, 48, 0.502);');
        equal(layers(style), ['blur', 'mist', 'tint', 'grain']);
    },
    'only the layers that show are drawn'() {
        equal(layers(parseStyle({})), []);
        equal(fillCss(parseStyle({tint: 0x00ffffff}).tint), null);
        equal(layers(parseStyle({mist: 0x00ffffff, grain: 0})), []);
        // A radius without blur switched on asks nothing of the shell.
        equal(layers(parseStyle({blur: false, 'blur-radius': 20, tint: 0xff000000})), ['tint']);
        equal(layers(parseStyle({blur: true, 'blur-radius': 0})), []);
    },
    'the radius is capped'() {
        equal(parseStyle({blur: true, 'blur-radius': 5000}).blurRadius, 100);
    },
    'mistakes are refused, not drawn'() {
        const table = [
            [{tint: -1}, /tint/],
            [{tint: 0x1ffffffff}, /tint/],
            [{tint: 1.5}, /tint/],
            [{mist: 1.5}, /mist/],
            [{mist: 0.5}, /mist must be a 32-bit ARGB colour/],
            [{grain: -0.1}, /grain/],
            [{grain: NaN}, /grain/],
            [{blur: 1}, /blur must be a boolean/],
            [{'blur-radius': -3}, /blur-radius/],
            [{tint: '0xff000000'}, /tint must be a number/],
            [{shadow: 1}, /unknown style key 'shadow'/],
        ];
        for (const [values, pattern] of table)
            throws(() => parseStyle(values), pattern, JSON.stringify(values));
    },
    'blur strength by shell version'() {
        equal(blurProperties(true, 30), {radius: 30});
        equal(blurProperties(false, 30), {sigma: 15});
        equal(blurProperties(false, 1), {sigma: 1});
    },
};

imports.system.exit(run(cases) ? 1 : 0);
