#!/usr/bin/env bash
# The Debian packages as a user gets them: made by CPack from a built folder (the server's with the
# tools, and the client's), checked by lintian and the desktop's validators, unpacked by dpkg into a
# scratch root (the machine's /usr and /etc are never touched), and run from there: the installed
# server and tools, and the installed client started by its launcher against the server, which must
# show the server's draw, keep 配置.ini under $XDG_CONFIG_HOME, read deploy.ini from the system's folder
# and leave a newer release to the package manager. Then a second member of the family of clients,
# built beside BUILD_DIR (BUILD_DIR/family-member), installs beside the first and shows its own plan.
#     tests/package/package_test.sh BUILD_DIR   (a built release or dev folder, with its tests)
set -euo pipefail

build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
server_package=tessary-ssc-server
package=tessary-ssc
app_id=com.tessary.ssc
client_name=Tessary平刷个位大小
family=tessary-ssc # the folder of deploy.ini that the server and every member share
launcher=$package # the member whose client run_client starts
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

# depends_on DEB NAME...: the package's Depends name each of them.
depends_on() {
    local deb=$1 depends
    shift
    depends=$(dpkg-deb -f "$deb" Depends)
    for name in "$@"; do
        [[ $depends == *"$name"* ]] || fail "$(basename "$deb"): Depends lacks $name: $depends"
    done
}
# check_packages DEB...: lintian finds no error, no program without its manual page and none built
# without the hardening flags; each package carries the MIT licence in its copyright file.
check_packages() {
    lintian --fail-on error --display-info "$@" >"$work/lintian.txt" 2>&1 || lintian_failed=1
    grep -v 'root privileges' "$work/lintian.txt" || true
    [[ -z ${lintian_failed:-} ]] || fail "lintian reports errors"
    ! grep -q 'no-manual-page' "$work/lintian.txt" || fail "a program has no manual page"
    ! grep -q 'hardening-' "$work/lintian.txt" || fail "a program is not built hardened"
    local deb name
    for deb in "$@"; do
        name=$(dpkg-deb -f "$deb" Package)
        dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/share/doc/$name/copyright" | grep -qx 'License: MIT' ||
            fail "$name: the copyright file does not name the MIT licence"
    done
}
# A scratch root with a dpkg database of its own: dpkg unpacks into it as into a system, refusing a
# file that another package there already holds. No maintainer script runs (nothing is configured).
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
unpack() { dpkg --root="$root" --unpack "$@" >"$work/dpkg.txt" 2>&1 || fail "dpkg --unpack: $(cat "$work/dpkg.txt")"; }

echo "== package: cpack"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
server_deb=$(echo "$build/${server_package}"_*.deb)
deb=$(echo "$build/${package}"_*.deb)
[[ -f $server_deb && -f $deb ]] || fail "cpack made no packages: $(ls "$build"/*.deb)"

echo "== package: Depends found by dpkg-shlibdeps, and the client's on the server's package"
depends_on "$server_deb" libcurl4 libsqlite3-0 libssl3 libmicrohttpd12
depends_on "$deb" libqt6widgets6 libqt6webenginewidgets6 libcurl4 libssl3 "$server_package"

echo "== package: lintian (no errors, every program with its manual page; its warnings are printed)"
check_packages "$server_deb" "$deb"

echo "== package: unpacked by dpkg into a scratch root"
unpack "$server_deb" "$deb"

# check_desktop_files DESKTOP_ID: a member's desktop entry, metainfo and icons.
check_desktop_files() {
    # SingleMainWindow came with version 1.5 of the desktop entry's format, after Debian 12's
    # desktop-file-validate (0.26), which takes it for an unknown key: that one error is expected.
    desktop-file-validate "$root/usr/share/applications/$1.desktop" >"$work/desktop-validate.txt" 2>&1 || true
    if grep -v 'key "SingleMainWindow" in group "Desktop Entry", but keys extending the format' \
        "$work/desktop-validate.txt"; then
        fail "desktop-file-validate $1"
    fi
    appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$1.metainfo.xml" ||
        fail "appstreamcli validate $1"
    grep -q '<project_license>MIT</project_license>' "$root/usr/share/metainfo/$1.metainfo.xml" ||
        fail "$1: the metainfo does not name the MIT licence"
    local size icon
    for size in 16 24 32 48 64 128 256; do
        icon=$root/usr/share/icons/hicolor/${size}x$size/apps/$1.png
        file "$icon" | grep -q "PNG image data, $size x $size" || fail "no ${size}x$size icon: $icon"
    done
}

echo "== package: desktop entry, metainfo, icons, systemd unit"
check_desktop_files "$app_id"
# The unit names the programs by their installed paths; verify checks them in the scratch root.
mkdir "$work/units"
sed "s|=/usr/|=$root/usr/|" "$root/lib/systemd/system/lottery-server.service" >"$work/units/lottery-server.service"
# Its manual page is in the scratch root, not where man looks.
systemd-analyze verify --man=no "$work/units/lottery-server.service" || fail "systemd-analyze verify"
# The hardening, and deploy.ini read from /etc (handed to the server as a credential).
for setting in DynamicUser=yes StateDirectory=lottery-server ProtectSystem=strict PrivateTmp=yes \
    NoNewPrivileges=yes "LoadCredential=deploy.ini:/etc/$family/deploy.ini"; do
    grep -qx -- "$setting" "$root/lib/systemd/system/lottery-server.service" || fail "the unit lacks $setting"
done
grep -q -- "--metrics-listen 127.0.0.1:9464$" "$root/lib/systemd/system/lottery-server.service" ||
    fail "the unit serves no metrics on 127.0.0.1:9464"
for mark in "usr/libexec/$package/installed.ini" "usr/libexec/$server_package/installed.ini"; do
    grep -qx "deployDirectory=/etc/$family" "$root/$mark" || fail "$mark does not name /etc/$family"
done

echo "== package: the installed server"
# The client's primary endpoint has a fixed port (19300): the server takes it on a loopback address of
# this run's own, which deploy.ini names.
host=127.$((RANDOM % 240 + 10)).$((RANDOM % 250 + 1)).$((RANDOM % 250 + 1))
deploy=$work/etc/deploy.ini
"$root/usr/libexec/$server_package/write-deploy-ini" "$deploy"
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
issue=$(sed -n 's/^最新一期日期=//p' <<<"$newest")-$(sed -n 's/^最新一期序号=//p' <<<"$newest")
digits=$(sed -n 's/^最新一期开奖号码=//p' <<<"$newest")
echo "newest draw: $issue $digits"

echo "== package: the installed server and tools read /etc/$family/deploy.ini unless told otherwise"
if [[ -e /etc/$family/deploy.ini ]]; then
    echo "skipped: this machine has /etc/$family/deploy.ini"
else
    for program in "draw-query newest" "lottery-server --listen 127.0.0.1:0"; do
        if env -u SSC_DEPLOY $root/usr/bin/$program >"$work/tool.out" 2>&1; then
            fail "$program ran without deploy.ini"
        fi
        grep -q "/etc/$family/deploy.ini" "$work/tool.out" || fail "$program: $(cat "$work/tool.out")"
    done
fi

# run_client NAME [ENV...]: starts the installed launcher named by $launcher with a home and a
# transcript of its own, the window read through the probe plugin.
run_client() {
    local name=$1
    shift
    mkdir -p "$work/$name/home"
    env -u SSC_DEPLOY -u XDG_CONFIG_HOME HOME="$work/$name/home" QT_QPA_PLATFORM=offscreen \
        QT_PLUGIN_PATH="$build/test-plugins" QT_QPA_GENERIC_PLUGINS=sscwindowprobe \
        SSC_WINDOW_PROBE="$work/$name/window.txt" SSC_DIALOG_TRANSCRIPT="$work/$name/messages.txt" "$@" \
        "$root/usr/bin/$launcher" >"$work/$name/client.out" 2>&1 &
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
shows() { grep -qxF "$2" "$work/$1/window.txt" || fail "$1: the window lacks $2: $(cat "$work/$1/window.txt")"; }
# The installed server makes its draws, which the title says of them.
made_up="（模拟开奖）"
shows plain "MainWindow.windowTitle=$client_name$made_up"
grep -q '^编辑框_计划=.*后一大小' "$work/plain/window.txt" || fail "the plan text shows no 后一大小"
! grep -q '^编辑框_注数=' "$work/plain/window.txt" || fail "the bet strip is shown"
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

echo "== package: deploy.ini from /etc/$family, the settings folder under ~/.config"
if [[ -e /etc/$family/deploy.ini ]]; then
    echo "skipped: this machine has /etc/$family/deploy.ini"
else
    run_client system
    wait_for 60 grep -qs "/etc/$family/deploy.ini" "$work/system/messages.txt" ||
        fail "the client did not look for /etc/$family/deploy.ini: $(cat "$work/system/messages.txt" 2>/dev/null)"
    [[ -d $work/system/home/.config/$package ]] || fail "the launcher made no ~/.config/$package"
    stop "$client_pid"
fi

echo "== package: a second member of the family, built with its client alone"
member_package=tessary-ssc-h2
member_name=Tessary后二单式
member_build=$build/family-member
"$here/build_member.sh" "$build" "$member_build" -DSSC_PACKAGE_ID=$member_package \
    -DSSC_APP_NAME=$member_name -DSSC_APP_ID=1012 -DSSC_PLAN_NAMES=后二单式25-75注 -DSSC_VERSION=1.02 ||
    fail "the second member did not build"
[[ $(ls "$member_build"/*.deb) == "$member_build/${member_package}_1.02_"*.deb ]] ||
    fail "the member's build made other packages: $(ls "$member_build"/*.deb)"
member_deb=$(echo "$member_build/${member_package}"_*.deb)
depends_on "$member_deb" libqt6widgets6 "$server_package"
check_packages "$member_deb"

echo "== package: the second member installs beside the first and runs with its own plan"
unpack "$member_deb"
check_desktop_files com.tessary.ssc.h2
dpkg --root="$root" -L "$package" | grep -qx "/usr/bin/$package" || fail "the first member lost its launcher"
launcher=$member_package
run_client member SSC_DEPLOY="$deploy" XDG_CONFIG_HOME="$work/member/config"
expect_draw_shown member
shows member "MainWindow.windowTitle=$member_name$made_up"
shows member "透明标签_窗口标题=$member_name$made_up"
# The bet strip, in the middle of its range, and the plan of that bet count.
shows member "编辑框_注数=50"
grep -q '^编辑框_计划=.*后二单式50注' "$work/member/window.txt" || fail "the plan text shows no 后二单式50注"
member_settings=$work/member/config/$member_package/配置.ini
iconv -f GBK -t UTF-8 "$member_settings" | tr -d '\r' | grep -qx "\[$member_name\]" ||
    fail "$member_settings: $(iconv -f GBK -t UTF-8 "$member_settings")"
stop "$client_pid"
echo "== package: all checks passed"
