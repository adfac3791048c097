# Helpers for tests inside scripts/wayland-session kwin (sourced).
#
#   kwin_js 'JS'   runs JS in KWin as a script of its own and prints what it
#                  printed with say(...), one line per call.

kwin_js() {
  local name="nimbra-test-$$-$RANDOM"
  local file=$XDG_RUNTIME_DIR/$name.js
  local log=$NIMBRA_WAYLAND_SESSION/logs/kwin.log
  printf 'function say(t) { print("%s " + t); }\n%s\n' "$name" "$1" >"$file"
  dbus-send --session --print-reply --dest=org.kde.KWin /Scripting \
    org.kde.kwin.Scripting.loadScript string:"$file" string:"$name" >/dev/null || return 1
  dbus-send --session --print-reply --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.start >/dev/null
  sleep 0.2
  dbus-send --session --print-reply --dest=org.kde.KWin /Scripting \
    org.kde.kwin.Scripting.unloadScript string:"$name" >/dev/null
  rm -f "$file"
  grep -a "$name " "$log" | sed "s/.*$name //"
}

# The window whose caption is $1, as a JS expression.
kwin_window() {
  printf '(function () { var l = workspace.windowList(); for (var i = 0; i < l.length; ++i) if (l[i].caption === "%s") return l[i]; return null; })()' "$1"
}
