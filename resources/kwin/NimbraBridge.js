// Runs inside KWin for BRISVAL NIMBRA. The program fills in its bus name,
// loads this file when it starts and unloads it when it quits. It reports
// KWin's windows (bottom to top) every time something changes and carries
// out the program's commands, which it fetches with a call the program
// answers only when it has one.
var service = "@SERVICE@";
var path = "@PATH@";
var iface = "@INTERFACE@";

var canConstrain = typeof workspace.constrain === "function";
var shortcut = false;
// The panel kept directly below a window, and that window.
var held = null;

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
        minimized: !!w.minimized,
        normal: !!w.normalWindow, dialog: !!w.dialog
    };
}

function report(why) {
    var order = workspace.stackingOrder;
    var windows = [];
    for (var i = 0; i < order.length; ++i) {
        if (order[i].deleted) continue;
        windows.push(describe(order[i]));
    }
    callDBus(service, path, iface, "Report", JSON.stringify({
        why: why, active: idOf(workspace.activeWindow), windows: windows,
        constrain: canConstrain, shortcut: shortcut, held: held ? held.focus : ""
    }));
}

function find(id) {
    var list = workspace.windowList();
    for (var i = 0; i < list.length; ++i) {
        if (idOf(list[i]) === id) return list[i];
    }
    return null;
}

// Without constrain the panel is raised and then the focus window above it
// whenever the order changes; with it KWin keeps the pair itself.
function keepBelow() {
    if (!held || canConstrain) return;
    var panel = find(held.panel), focus = find(held.focus);
    if (!panel || !focus) return;
    var order = workspace.stackingOrder;
    var p = order.indexOf(panel), f = order.indexOf(focus);
    if (p >= 0 && f === p + 1) return;
    workspace.raiseWindow(panel);
    workspace.raiseWindow(focus);
}

function release() {
    if (!held) return;
    if (canConstrain) {
        var panel = find(held.panel), focus = find(held.focus);
        if (panel && focus) workspace.unconstrain(panel, focus);
    }
    held = null;
}

function watch(w) {
    w.frameGeometryChanged.connect(function () { report("geometry"); });
    w.captionChanged.connect(function () { report("caption"); });
    w.minimizedChanged.connect(function () { report("minimized"); });
}

function run(text) {
    if (!text) return;
    var command = JSON.parse(text);
    if (command.op === "activate") {
        var w = find(command.id);
        if (w) workspace.activeWindow = w;
    } else if (command.op === "below") {
        release();
        var panel = find(command.panel), focus = find(command.focus);
        if (!panel || !focus) return;
        held = {panel: command.panel, focus: command.focus};
        if (canConstrain) workspace.constrain(panel, focus);
        keepBelow();
        report("stacking");
    } else if (command.op === "release") {
        release();
        report("stacking");
    } else if (command.op === "report") {
        report("request");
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
workspace.windowAdded.connect(function (w) {
    watch(w);
    report("added");
});
workspace.windowRemoved.connect(function (w) {
    if (held && (idOf(w) === held.panel || idOf(w) === held.focus)) held = null;
    report("removed");
});
workspace.windowActivated.connect(function () {
    keepBelow();
    report("activated");
});
shortcut = !!registerShortcut("@SERVICE@.toggle", "BRISVAL NIMBRA: switch the backdrop on or off",
    "Ctrl+Alt+Meta+F", function () { callDBus(service, path, iface, "Shortcut"); });
report("start");
poll();
