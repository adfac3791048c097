#!/usr/bin/env bash
# scripts/sign-update: a new key pair, a signature the verifier accepts, and
# a package changed by one byte that it rejects.
set -euo pipefail
sign="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

public="$("$sign" --generate-key "$dir/secret.key")"
[[ "$public" =~ ^[A-Za-z0-9+/]{43}=$ ]] || fail "public key is not Base64 of 32 bytes: $public"
[[ "$(stat -c %a "$dir/secret.key")" == 600 ]] || fail "secret key file is not mode 0600"
if "$sign" --generate-key "$dir/secret.key" >/dev/null 2>&1; then fail "an existing key was replaced"; fi

printf 'package\n%.0s' {1..1250} >"$dir/pkg.deb"
line="$("$sign" sign "$dir/secret.key" "$dir/pkg.deb")"
signature="$(sed -n 's/.*edSignature="\([^"]*\)".*/\1/p' <<<"$line")"
length="$(sed -n 's/.*length="\([0-9]*\)".*/\1/p' <<<"$line")"
[[ "$length" == 10000 ]] || fail "length: $line"
grep -qF "$(cat "$dir/secret.key")" <<<"$line" && fail "the secret key was printed"

"$sign" verify "$public" "$dir/pkg.deb" "$signature" >/dev/null || fail "the signed package was rejected"
printf 'Z' | dd of="$dir/pkg.deb" bs=1 seek=5000 conv=notrunc status=none
if "$sign" verify "$public" "$dir/pkg.deb" "$signature" >/dev/null; then fail "a changed byte was accepted"; fi

chmod 0644 "$dir/secret.key"
if "$sign" sign "$dir/secret.key" "$dir/pkg.deb" >/dev/null 2>&1; then fail "signed with a key others can read"; fi
echo "sign-update: ok"
