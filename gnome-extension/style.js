// The backdrop's look, as the program sends it (a dictionary of D-Bus
// values), checked and turned into what the actors are given. Plain
// JavaScript so that it runs in plain gjs too.

export class StyleError extends Error {}

const DEFAULTS = Object.freeze({tint: 0x00000000, mist: 0x00000000, grain: 0, blur: false, 'blur-radius': 0});
const TYPES = Object.freeze({tint: 'number', mist: 'number', grain: 'number', blur: 'boolean', 'blur-radius': 'number'});
// A larger radius costs the shell dearly and looks no different.
export const MAX_BLUR_RADIUS = 100;

function colour(argb) {
    return {
        red: (argb >>> 16) & 0xff,
        green: (argb >>> 8) & 0xff,
        blue: argb & 0xff,
        alpha: ((argb >>> 24) & 0xff) / 255,
    };
}

function fraction(name, value) {
    if (!Number.isFinite(value) || value < 0 || value > 1)
        throw new StyleError(`${name} must be between 0 and 1, not ${value}`);
    return value;
}

// The style from the program's unpacked a{sv}: tint and mist (u, colours
// 0xAARRGGBB, the alpha their strength), grain (d, opacity 0..1), blur (b)
// and blur-radius (d, pixels). Missing
// keys take the plain defaults (nothing drawn); an unknown key or a value of
// the wrong type or range is refused, so a mistake shows instead of drawing
// something else.
export function parseStyle(values) {
    const given = {...DEFAULTS};
    for (const [key, value] of Object.entries(values)) {
        if (!(key in TYPES))
            throw new StyleError(`unknown style key '${key}'`);
        if (typeof value !== TYPES[key])
            throw new StyleError(`${key} must be a ${TYPES[key]}`);
        given[key] = value;
    }
    for (const key of ['tint', 'mist']) {
        if (!Number.isInteger(given[key]) || given[key] < 0 || given[key] > 0xffffffff)
            throw new StyleError(`${key} must be a 32-bit ARGB colour, not ${given[key]}`);
    }
    const radius = given['blur-radius'];
    if (!Number.isFinite(radius) || radius < 0)
        throw new StyleError(`blur-radius must be a radius in pixels, not ${radius}`);
    return {
        tint: colour(given.tint),
        mist: colour(given.mist),
        grain: fraction('grain', given.grain),
        // No blur is asked of the shell when it would not show.
        blurRadius: given.blur ? Math.min(Math.round(radius), MAX_BLUR_RADIUS) : 0,
    };
}

// The CSS of a colour layer (tint or mist); none when it is fully
// transparent (the layer is then left out rather than drawn invisibly).
export function fillCss({red, green, blue, alpha}) {
    if (alpha === 0)
        return null;
    return `background-color: rgba(${red}, ${green}, ${blue}, ${alpha.toFixed(3)});`;
}

// Which layers are drawn, bottom to top (blur, mist, tint, grain): only
// those that would show.
export function layers(style) {
    const drawn = [];
    if (style.blurRadius > 0)
        drawn.push('blur');
    if (style.mist.alpha > 0)
        drawn.push('mist');
    if (style.tint.alpha > 0)
        drawn.push('tint');
    if (style.grain > 0)
        drawn.push('grain');
    return drawn;
}

// Shell.BlurEffect names its strength `radius` from GNOME 46 and `sigma`
// before; a Gaussian's sigma is about half the radius.
export function blurProperties(hasRadius, radius) {
    return hasRadius ? {radius} : {sigma: Math.max(1, Math.round(radius / 2))};
}
