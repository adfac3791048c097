import {coverRects, grow, intersection} from '../geometry.js';
import {equal, run} from './check.js';

const screen = {x: 0, y: 0, width: 100, height: 80};
const rect = (x, y, width, height) => ({x, y, width, height});

// Every point of the area is either in a hole or in exactly one cover
// rectangle: checked cell by cell on the small test screens.
function checkTiling(area, holes, cover) {
    for (let y = area.y; y < area.y + area.height; y++) {
        for (let x = area.x; x < area.x + area.width; x++) {
            const inside = r => x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
            const covering = cover.filter(inside).length;
            const expected = holes.some(inside) ? 0 : 1;
            if (covering !== expected)
                throw new Error(`(${x}, ${y}) is covered ${covering} times, expected ${expected}`);
        }
    }
}

const cases = {
    'one hole inside: above, left, right, below'() {
        equal(coverRects(screen, [rect(20, 10, 30, 40)]), [
            rect(0, 0, 100, 10), rect(0, 10, 20, 40), rect(50, 10, 50, 40), rect(0, 50, 100, 30),
        ]);
    },
    'no hole, or a hole off the screen: the whole screen'() {
        equal(coverRects(screen, []), [screen]);
        equal(coverRects(screen, [rect(200, 200, 10, 10), rect(10, 10, 0, 5)]), [screen]);
    },
    'a hole past the edge is clipped; a hole over everything leaves nothing'() {
        equal(coverRects(screen, [rect(-10, -10, 40, 30)]), [rect(30, 0, 70, 20), rect(0, 20, 100, 60)]);
        equal(coverRects(screen, [rect(-1, -1, 200, 200)]), []);
    },
    'overlapping and touching holes tile exactly'() {
        const tables = [
            [rect(10, 10, 30, 30), rect(30, 20, 40, 40)],
            [rect(10, 10, 20, 20), rect(30, 10, 20, 20)],
            [rect(0, 0, 10, 80), rect(90, 0, 10, 80), rect(40, 30, 5, 5)],
            [rect(5, 5, 10, 10), rect(5, 5, 10, 10)],
        ];
        for (const holes of tables)
            checkTiling(screen, holes, coverRects(screen, holes));
    },
    'a screen not at the origin (a second monitor)'() {
        const right = rect(1280, 0, 40, 30);
        const holes = [rect(1270, 10, 20, 5)];
        checkTiling(right, holes, coverRects(right, holes));
        equal(coverRects(right, holes)[0], rect(1280, 0, 40, 10));
    },
    'grow and intersection'() {
        equal(grow(rect(10, 10, 5, 5), 2), rect(8, 8, 9, 9));
        equal(intersection(rect(0, 0, 10, 10), rect(20, 20, 5, 5)).width, 0);
    },
};

imports.system.exit(run(cases) ? 1 : 0);
