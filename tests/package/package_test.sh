#!/usr/bin/env bash
# The Debian package as a user gets it: made by CPack from a built folder, checked by lintian and the
# desktop's validators, unpacked into a scratch root (the machine's /usr is never touched), and run
# from there: the installed server, and the installed client started by its launcher against it, which
# must show the server's draw, keep 配置.ini under $XDG_CONFIG_HOME, read deploy.ini from the system's
# folder and leave a newer release to the package manager.
#     tests/package/package_test.sh BUILD_DIR   (a built release or dev folder, with its tests)
set -euo pipefail

build=$(realpath "$1")
package=tessary-ssc
app_id=com.tessary.ssc
client_name=Tessary平刷个位大小
work=$(mktemp -d)
root=$work/root
server_pid=
client_pid=

stop() { [[ -n $1 ]] && kill "$1" 2>/dev/null && wait "$1" 2>/dev/null || true; }
cleanup() {
    stop "$client_pid"
    stop "$server_pid"
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "package test: FAILED: $*" >&2
    exit 1
}
# wait_for SECONDS COMMAND...: runs the command every 0.2 s until it succeeds; false after the time.
wait_for() {
    local tries=$(($1 * 5))
    shift
    for ((i = 0; i < tries; i++)); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

echo "== package: cpack"
rm -f "$build/${package}"_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(echo "$build/${package}"_*.deb)
[[ -f $deb ]] || fail "cpack made no package"

echo "== package: Depends found by dpkg-shlibdeps"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6webenginewidgets6 libcurl4 libsqlite3-0 libssl3; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

echo "== package: lintian (no errors; its warnings are printed)"
lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || lintian_failed=1
grep -v 'root privileges' "$work/lintian.txt" || true
[[ -z ${lintian_failed:-} ]] || fail "lintian reports errors"

echo "== package: unpacked into a scratch root"
dpkg-deb -x "$deb" "$root"

echo "== package: desktop entry, metainfo, icons, systemd unit"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli validate"
for size in 16 24 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "no ${size}x$size icon: $icon"
done
# The unit names the programs by their installed paths; verify checks them in the scratch root.
mkdir "$work/units"
sed "s|=/usr/|=$root/usr/|" "$root/lib/systemd/system/lottery-server.service" >"$work/units/lottery-server.service"
systemd-analyze verify "$work/units/lottery-server.service" || fail "systemd-analyze verify"
# The hardening, and deploy.ini read from /etc (handed to the server as a credential).
for setting in DynamicUser=yes StateDirectory=lottery-server ProtectSystem=strict PrivateTmp=yes \
    NoNewPrivileges=yes "LoadCredential=deploy.ini:/etc/$package/deploy.ini"; do
    grep -qx -- "$setting" "$root/lib/systemd/system/lottery-server.service" || fail "the unit lacks $setting"
done
grep -q -- "--metrics-listen 127.0.0.1:9464$" "$root/lib/systemd/system/lottery-server.service" ||
    fail "the unit serves no metrics on 127.0.0.1:9464"
grep -qx "deployDirectory=/etc/$package" "$root/usr/libexec/$package/installed.ini" ||
    fail "installed.ini does not name /etc/$package"

echo "== package: the installed server"
# The client's primary endpoint has a fixed port (19300): the server takes it on a loopback address of
# this run's own, which deploy.ini names.
host=127.$((RANDOM % 240 + 10)).$((RANDOM % 250 + 1)).$((RANDOM % 250 + 1))
deploy=$work/etc/deploy.ini
"$root/usr/libexec/$package/write-deploy-ini" "$deploy"
sed -i "s/^initHost=.*/initHost=$host/" "$deploy"
start_server() {
    : >"$work/server.out"
    "$root/usr/bin/lottery-server" --listen "$host:19300" --deploy "$deploy" --db "$work/lottery.db" \
        --interval 86400 "$@" >"$work/server.out" 2>&1 &
    server_pid=$!
    wait_for 20 grep -q '已启动' "$work/server.out" || fail "the server did not start: $(cat "$work/server.out")"
}
start_server
newest=$("$root/usr/bin/draw-query" --deploy "$deploy" newest) || fail "draw-query newest"
issue=$(sed -n 1p <<<"$newest")-$(sed -n 2p <<<"$newest")
digits=$(sed -n 4p <<<"$newest")
echo "newest draw: $issue $digits"

# run_client NAME [ENV...]: starts the installed launcher with a home and a transcript of its own, the
# window read through the probe plugin.
run_client() {
    local name=$1
    shift
    mkdir -p "$work/$name/home"
    env -u SSC_DEPLOY -u XDG_CONFIG_HOME HOME="$work/$name/home" QT_QPA_PLATFORM=offscreen \
        QT_PLUGIN_PATH="$build/test-plugins" QT_QPA_GENERIC_PLUGINS=sscwindowprobe \
        SSC_WINDOW_PROBE="$work/$name/window.txt" SSC_DIALOG_TRANSCRIPT="$work/$name/messages.txt" "$@" \
        "$root/usr/bin/$package" >"$work/$name/client.out" 2>&1 &
    client_pid=$!
}
shows_draw() { grep -qx "透明标签_当前期号=$issue" "$1" 2>/dev/null; }
expect_draw_shown() {
    wait_for 60 shows_draw "$work/$1/window.txt" ||
        fail "the client shows no draw $issue: $(cat "$work/$1/window.txt" "$work/$1/messages.txt" 2>/dev/null)"
    for i in 1 2 3 4 5; do
        grep -qx "透明标签_开奖$i=${digits:i-1:1}" "$work/$1/window.txt" || fail "digit $i is not ${digits:i-1:1}"
    done
}

echo "== package: the installed client shows the server's draw, its settings under XDG_CONFIG_HOME"
config=$work/plain/config
run_client plain SSC_DEPLOY="$deploy" XDG_CONFIG_HOME="$config"
expect_draw_shown plain
settings=$config/$package/配置.ini
[[ -f $settings ]] || fail "no settings file at $settings"
iconv -f GBK -t UTF-8 "$settings" | grep -q '^公式期数=3' || fail "$settings: $(iconv -f GBK -t UTF-8 "$settings")"
[[ ! -s $work/plain/messages.txt ]] || fail "unexpected messages: $(cat "$work/plain/messages.txt")"
stop "$client_pid"

echo "== package: a newer release is left to the package manager"
# A release signed with the build's throw-away key, which the installed client carries.
release_left_to_package_manager() {
    local release=$work/release/$client_name
    mkdir -p "$work/release"
    cp "$root/usr/libexec/$package/$package" "$release"
    "$root/usr/bin/release-sign" sign "$release" --version 1.16 --key "$1" >/dev/null || fail "release-sign"
    stop "$server_pid"
    start_server --release-version 1.16 --release-file "$release" --release-signature "$release.sig"
    run_client update SSC_DEPLOY="$deploy" XDG_CONFIG_HOME="$work/update/config"
    # The transcript answers OK: start-up goes on with the installed version.
    expect_draw_shown update
    local question="${client_name}已经更新至1.16 本程序不能在此位置自行更新，新版本请通过系统的软件包管理器安装。"
    tr -d '\r' <"$work/update/messages.txt" | tr '\n' ' ' | grep -qF "$question" ||
        fail "no package manager message: $(cat "$work/update/messages.txt")"
    [[ ! -e $root/usr/libexec/$package/更新器 ]] || fail "the installed client wrote the updater"
    stop "$client_pid"
}
private_key=$build/release-key/release-private.pem
if [[ -f $private_key ]]; then
    release_left_to_package_manager "$private_key"
else
    echo "skipped: this build carries an operator's release key, whose private half is not here"
fi

echo "== package: deploy.ini from /etc/$package, the settings folder under ~/.config"
if [[ -e /etc/$package/deploy.ini ]]; then
    echo "skipped: this machine has /etc/$package/deploy.ini"
else
    run_client system
    wait_for 60 grep -qs "/etc/$package/deploy.ini" "$work/system/messages.txt" ||
        fail "the client did not look for /etc/$package/deploy.ini: $(cat "$work/system/messages.txt" 2>/dev/null)"
    [[ -d $work/system/home/.config/$package ]] || fail "the launcher made no ~/.config/$package"
    stop "$client_pid"
fi
echo "== package: all checks passed"
