// Runs inside KWin for BRISVAL NIMBRA. The program fills in its bus name,
// loads this file when it starts and unloads it when it quits. It reports
// KWin's windows (bottom to top) every time something changes and carries
// out the program's commands, which it fetches with a call the program
// answers only when it has one.
var service = "@SERVICE@";
var path = "@PATH@";
var iface = "@INTERFACE@";

// constrain (KWin 6.5+) keeps a window directly below another by itself;
// the program may ask for the older way (@USE_CONSTRAIN@ false).
var canConstrain = @USE_CONSTRAIN@ && typeof workspace.constrain === "function";
var shortcut = false;
// The program's backdrop panels, by title: its pid and the output's frame.
var panels = {};
// The window the panels are kept directly below, and the pairs KWin keeps.
var focus = "";
var constrained = [];
var restacking = false;
// The program's interface windows still to be placed or raised once they
// appear, by title: {pid, op, x, y, frameless, until}.
var pending = {};
// The last window other than a backdrop panel to have the activation.
var lastActive = null;
// The stacking order last reported, as ids bottom to top.
var reportedOrder = "";

function idOf(w) {
    return w ? String(w.internalId) : "";
}

function describe(w) {
    var g = w.frameGeometry;
    return {
        id: idOf(w), pid: w.pid,
        resourceClass: String(w.resourceClass || ""),
        desktopFile: String(w.desktopFileName || ""),
        caption: String(w.caption || ""),
        x: g.x, y: g.y, width: g.width, height: g.height,
        minimized: !!w.minimized, fullScreen: !!w.fullScreen,
        normal: !!w.normalWindow, dialog: !!w.dialog, modal: !!w.modal,
        menu: !!(w.popupMenu || w.dropdownMenu), tooltip: !!w.tooltip, popup: !!w.popupWindow,
        transientFor: w.transient ? idOf(w.transientFor) : ""
    };
}

function orderKey() {
    var order = workspace.stackingOrder;
    var ids = [];
    for (var i = 0; i < order.length; ++i) ids.push(idOf(order[i]));
    return ids.join(" ");
}

function report(why) {
    var order = workspace.stackingOrder;
    reportedOrder = orderKey();
    var windows = [];
    for (var i = 0; i < order.length; ++i) {
        if (order[i].deleted) continue;
        windows.push(describe(order[i]));
    }
    callDBus(service, path, iface, "Report", JSON.stringify({
        why: why, active: idOf(workspace.activeWindow), windows: windows,
        constrain: canConstrain, shortcut: shortcut, held: focus
    }));
}

function find(id) {
    var list = workspace.windowList();
    for (var i = 0; i < list.length; ++i) {
        if (idOf(list[i]) === id) return list[i];
    }
    return null;
}

function findPanel(title) {
    var p = panels[title];
    if (!p) return null;
    var list = workspace.windowList();
    for (var i = 0; i < list.length; ++i) {
        if (list[i].pid === p.pid && String(list[i].caption) === title) return list[i];
    }
    return null;
}

function isPanel(w) {
    var p = panels[String(w.caption)];
    return !!p && w.pid === p.pid;
}

function shownPanels() {
    var found = [];
    for (var title in panels) {
        var w = findPanel(title);
        if (w) found.push({w: w, frame: panels[title].frame});
    }
    return found;
}

// No frame, and not in the task bar or the switchers (each set only when it
// is not, as every change is reported).
function unframed(w) {
    if (!w.noBorder) w.noBorder = true;
    if (!w.skipTaskbar) w.skipTaskbar = true;
    if (!w.skipSwitcher) w.skipSwitcher = true;
    if (!w.skipPager) w.skipPager = true;
}

// A backdrop is no window of its own to the user: unframed, on every
// desktop, over its whole output.
function dress(w, f) {
    unframed(w);
    if (!w.onAllDesktops) w.onAllDesktops = true;
    var g = w.frameGeometry;
    if (g.x !== f.x || g.y !== f.y || g.width !== f.width || g.height !== f.height) {
        w.frameGeometry = {x: f.x, y: f.y, width: f.width, height: f.height};
    }
}

function unconstrainAll() {
    for (var i = 0; i < constrained.length; ++i) {
        workspace.unconstrain(constrained[i][0], constrained[i][1]);
    }
    constrained = [];
}

function isConstrained(w, f) {
    for (var i = 0; i < constrained.length; ++i) {
        if (constrained[i][0] === w && constrained[i][1] === f) return true;
    }
    return false;
}

// Whether every panel lies directly below the focus window (the panels
// together, in any order).
function inPlace(shown, f) {
    var order = workspace.stackingOrder;
    var at = order.indexOf(f);
    for (var i = 0; i < shown.length; ++i) {
        var p = order.indexOf(shown[i].w);
        if (p < at - shown.length || p >= at) return false;
    }
    return true;
}

// Out of place, the panels are raised: with constrain KWin holds each one
// below the focus window, so that is where they end, directly below it (KWin
// keeps a constrained window below, not directly below, when others are
// raised). Without constrain, or should that not do, the focus window is
// raised above them next.
function hold() {
    var f = find(focus);
    if (!f) return;
    var shown = shownPanels();
    for (var i = 0; i < shown.length; ++i) {
        dress(shown[i].w, shown[i].frame);
        if (canConstrain && !isConstrained(shown[i].w, f)) {
            workspace.constrain(shown[i].w, f);
            constrained.push([shown[i].w, f]);
        }
    }
    if (shown.length === 0 || inPlace(shown, f) || restacking) return;
    restacking = true;
    for (var j = 0; j < shown.length; ++j) workspace.raiseWindow(shown[j].w);
    if (!canConstrain || !inPlace(shown, f)) workspace.raiseWindow(f);
    restacking = false;
}

// A backdrop panel never keeps the activation: it goes back to the window
// that had it (the focus window, or the program's own panel or settings
// window the user is working in).
function giveActivationBack() {
    var back = lastActive && !lastActive.deleted ? lastActive : find(focus);
    if (back) workspace.activeWindow = back;
}

function release(title) {
    var w = findPanel(title);
    if (w) {
        constrained = constrained.filter(function (pair) {
            if (pair[0] !== w) return true;
            workspace.unconstrain(pair[0], pair[1]);
            return false;
        });
    }
    delete panels[title];
    if (Object.keys(panels).length === 0) focus = "";
}

function findOwn(pid, title) {
    var list = workspace.windowList();
    for (var i = 0; i < list.length; ++i) {
        if (list[i].pid === pid && String(list[i].caption) === title && !list[i].deleted) return list[i];
    }
    return null;
}

// The work area of the output at (x, y), or none where this KWin offers no
// way to ask.
function workAreaAt(x, y, w) {
    try {
        var output = workspace.screenAt({x: x, y: y});
        if (output) return workspace.clientArea(KWin.MaximizeArea, output, workspace.currentDesktop);
    } catch (e) {}
    try {
        return workspace.clientArea(KWin.MaximizeArea, w);
    } catch (e) {}
    return null;
}

// The program's panel (frameless, in front of everything, in no task bar)
// or settings window, its top-left corner at (x, y) and its frame kept
// inside the work area; the panel takes the focus, which it closes without.
function place(w, c) {
    if (c.frameless) {
        unframed(w);
        if (!w.keepAbove) w.keepAbove = true;
    }
    var g = w.frameGeometry;
    var x = c.x, y = c.y;
    var area = workAreaAt(x, y, w);
    if (area) {
        x = Math.max(area.x, Math.min(x, area.x + area.width - g.width));
        y = Math.max(area.y, Math.min(y, area.y + area.height - g.height));
    }
    w.frameGeometry = {x: x, y: y, width: g.width, height: g.height};
    if (c.frameless) raise(w);
}

function raise(w) {
    if (w.minimized) w.minimized = false;
    workspace.raiseWindow(w);
    workspace.activeWindow = w;
}

function carryOut(w, c) {
    if (c.op === "place") {
        place(w, c);
    } else {
        raise(w);
    }
}

// A command for a window that has not appeared (or not taken its title) yet
// waits for it a few seconds.
function ownWindowCommand(c) {
    var w = findOwn(c.pid, c.title);
    if (w) {
        carryOut(w, c);
        return;
    }
    c.until = Date.now() + 5000;
    pending[c.title + "\n" + c.op] = c;
}

function runPending(w) {
    var now = Date.now();
    for (var key in pending) {
        var c = pending[key];
        if (c.until < now) {
            delete pending[key];
        } else if (w.pid === c.pid && String(w.caption) === c.title) {
            delete pending[key];
            carryOut(w, c);
        }
    }
}

// KWin tells of a restack through each window whose place changed: the
// first of them sees the new order, the others find it reported.
function stackingChanged() {
    if (restacking) return;
    hold();
    if (orderKey() !== reportedOrder) report("stacking");
}

function watch(w) {
    w.stackingOrderChanged.connect(stackingChanged);
    w.frameGeometryChanged.connect(function () { report("geometry"); });
    w.captionChanged.connect(function () {
        runPending(w);
        report("caption");
    });
    w.minimizedChanged.connect(function () { report("minimized"); });
}

function run(text) {
    if (!text) return;
    var command = JSON.parse(text);
    if (command.op === "activate") {
        var w = find(command.id);
        if (w) workspace.activeWindow = w;
    } else if (command.op === "below") {
        if (command.focus !== focus) unconstrainAll();
        focus = command.focus;
        panels[command.title] = {pid: command.pid, frame: command.frame};
        hold();
        report("stacking");
    } else if (command.op === "release") {
        release(command.title);
        report("stacking");
    } else if (command.op === "report") {
        report("request");
    } else if (command.op === "place" || command.op === "raise") {
        ownWindowCommand(command);
    }
}

function poll() {
    // No answer (the program gone) ends the loop: KWin calls back only on a
    // reply.
    callDBus(service, path, iface, "NextCommand", function (text) {
        try {
            run(text);
        } catch (e) {
            print("command failed: " + e);
        }
        poll();
    });
}

var list = workspace.windowList();
for (var i = 0; i < list.length; ++i) watch(list[i]);
lastActive = workspace.activeWindow;
workspace.windowAdded.connect(function (w) {
    watch(w);
    runPending(w);
    if (isPanel(w)) {
        hold();
        // A new window takes the activation; the backdrop must not.
        if (workspace.activeWindow === w) giveActivationBack();
    }
    report("added");
});
workspace.windowRemoved.connect(function (w) {
    if (w === lastActive) lastActive = null;
    constrained = constrained.filter(function (pair) { return pair[0] !== w && pair[1] !== w; });
    if (idOf(w) === focus) focus = "";
    report("removed");
});
workspace.windowActivated.connect(function (w) {
    if (w && isPanel(w)) {
        giveActivationBack();
    } else if (w) {
        lastActive = w;
    }
    hold();
    report("activated");
});
shortcut = !!registerShortcut("@SERVICE@.toggle", "BRISVAL NIMBRA: switch the backdrop on or off",
    "Ctrl+Alt+Meta+F", function () { callDBus(service, path, iface, "Shortcut"); });
report("start");
poll();
