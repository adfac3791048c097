// A few assertions for the extension's gjs tests: a failure throws with what
// was expected, and run() reports every case and exits non-zero if any failed.

export function equal(actual, expected, what = '') {
    const a = JSON.stringify(actual);
    const e = JSON.stringify(expected);
    if (a !== e)
        throw new Error(`${what}: expected ${e}, got ${a}`);
}

export function throws(fn, pattern, what = '') {
    try {
        fn();
    } catch (e) {
        if (!pattern.test(e.message))
            throw new Error(`${what}: threw '${e.message}', not matching ${pattern}`);
        return;
    }
    throw new Error(`${what}: did not throw`);
}

export function run(cases) {
    let failed = 0;
    for (const [name, fn] of Object.entries(cases)) {
        try {
            fn();
            print(`ok   ${name}`);
        } catch (e) {
            failed++;
            printerr(`FAIL ${name}: ${e.message}`);
        }
    }
    return failed;
}
