#!/bin/sh
# A second start of an installed program ($1, with its desktop module $2,
# copied into a fresh tree $3 laid out as the package does, the module in $4
# relative to the program's folder) that only hands over to the running
# instance leaves the login item ($5, an entry an older copy wrote) as it
# is: only the instance that runs brings it up to date. The running instance
# is a stand-in that answers on the control socket.
set -u
tree=$3
rm -rf "$tree"
mkdir -p "$tree/bin/$4" "$tree/share/brisval-nimbra/resources" "$tree/config/autostart" \
  "$tree/run/brisval-nimbra"
chmod 700 "$tree/run" "$tree/run/brisval-nimbra"
cp "$1" "$tree/bin/brisval-nimbra"
ln -s "$2" "$tree/bin/$4/"
entry="$tree/config/autostart/com.brisval.nimbra.desktop"
cp "$5" "$entry"
socket="$tree/run/brisval-nimbra/control"
python3 - "$socket" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(4)
s.settimeout(20)
c, _ = s.accept()
c.recv(64)
c.sendall(b"shown\n")
c.close()
PY
server=$!
for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.05; done
XDG_RUNTIME_DIR="$tree/run" XDG_CONFIG_HOME="$tree/config" DISPLAY=:987 WAYLAND_DISPLAY= \
  XDG_SESSION_TYPE=x11 "$tree/bin/brisval-nimbra" 2>&1
echo "exit=$?"
cmp -s "$5" "$entry" && echo "login item unchanged" || { echo "login item rewritten:"; cat "$entry"; }
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$tree"
