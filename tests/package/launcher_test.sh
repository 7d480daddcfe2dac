#!/usr/bin/env bash
# The installed launcher starts the client from any working directory and by a relative path
# (./tessary-ssc in its own folder, ../bin/tessary-ssc from beside it), in the client's folder under
# the configuration home. A scratch tree holds the configured launcher and a stand-in client that says
# where it runs.
# Usage: launcher_test.sh CONFIGURED_LAUNCHER CLIENT_FROM_BINDIR PACKAGE_NAME
set -euo pipefail
launcher=$1 client_from_bindir=$2 package=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root/bin" "$work/home"
install -m 755 "$launcher" "$work/root/bin/$package"
client="$work/root/bin/$client_from_bindir"
mkdir -p "$(dirname "$client")"
printf '#!/bin/sh\necho "started in $PWD"\n' >"$client"
chmod 755 "$client"

expected="started in $work/home/.config/$package"
check() { # WHERE COMMAND...: runs the launcher from WHERE
    local where=$1
    shift
    local said
    said=$(cd "$where" && env -u XDG_CONFIG_HOME HOME="$work/home" "$@") || {
        echo "FAIL: $* from $where did not start the client" >&2
        exit 1
    }
    [[ $said == "$expected" ]] || {
        echo "FAIL: $* from $where: $said" >&2
        exit 1
    }
}
check "$work/root/bin" "./$package"
check "$work/root" "bin/$package"
check "$work/home" "../root/bin/$package"
check / "$work/root/bin/$package"
echo "the launcher starts the client by any path"
