// Rectangle arithmetic for the backdrop's hole: which parts of the screen
// stay covered when the locked window and its cut-outs are kept clear.
// Plain JavaScript (no GNOME imports) so that it runs in plain gjs too.

// A rectangle is {x, y, width, height}; empty when either side is not > 0.
export function isEmpty(r) {
    return !(r.width > 0 && r.height > 0);
}

export function intersection(a, b) {
    const x = Math.max(a.x, b.x);
    const y = Math.max(a.y, b.y);
    const right = Math.min(a.x + a.width, b.x + b.width);
    const bottom = Math.min(a.y + a.height, b.y + b.height);
    return {x, y, width: Math.max(0, right - x), height: Math.max(0, bottom - y)};
}

// Rectangles that together cover `area` except the union of `holes`, without
// overlapping one another. The area is cut into horizontal bands at every
// hole edge; each band keeps the spans no hole crosses, and a span equal to
// the one straight above it extends that rectangle instead of starting a new
// one (a single hole gives the usual four pieces: above, left, right, below).
export function coverRects(area, holes) {
    if (isEmpty(area))
        return [];
    const clipped = holes.map(h => intersection(h, area)).filter(h => !isEmpty(h));
    const ys = new Set([area.y, area.y + area.height]);
    for (const h of clipped) {
        ys.add(h.y);
        ys.add(h.y + h.height);
    }
    const edges = [...ys].sort((a, b) => a - b);
    const result = [];
    let open = new Map();  // "x:width" -> rectangle still growing downwards
    for (let i = 0; i + 1 < edges.length; i++) {
        const top = edges[i];
        const bottom = edges[i + 1];
        const spans = freeSpans(area, clipped.filter(h => h.y <= top && h.y + h.height >= bottom));
        const next = new Map();
        for (const [x, width] of spans) {
            const key = `${x}:${width}`;
            const above = open.get(key);
            if (above && above.y + above.height === top) {
                above.height = bottom - above.y;
                next.set(key, above);
            } else {
                const r = {x, y: top, width, height: bottom - top};
                result.push(r);
                next.set(key, r);
            }
        }
        open = next;
    }
    return result;
}

// The [x, width] spans of `area` that none of `crossing` (holes spanning the
// whole band) covers, left to right.
function freeSpans(area, crossing) {
    const covered = crossing.map(h => [h.x, h.x + h.width]).sort((a, b) => a[0] - b[0]);
    const spans = [];
    let x = area.x;
    const end = area.x + area.width;
    for (const [left, right] of covered) {
        if (left > x)
            spans.push([x, left - x]);
        x = Math.max(x, right);
    }
    if (x < end)
        spans.push([x, end - x]);
    return spans;
}

// The hole kept around a window: its frame grown by `margin` on every side.
export function grow(r, margin) {
    return {x: r.x - margin, y: r.y - margin, width: r.width + 2 * margin, height: r.height + 2 * margin};
}
