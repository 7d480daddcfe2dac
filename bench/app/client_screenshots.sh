#!/usr/bin/env bash
# The README's pictures of the client on a laptop's screen: the client against the reference server
# (its made-up draws, a draw every 30 seconds) under Xvfb on a 1366 x 768 screen whose top 32 rows a
# panel takes, so that the window fits the 1366 x 736 below it; then the same screen at a scale of 1.5
# (what fractional scaling or QT_FONT_DPI=144 gives). Not a benchmark: it makes pictures.
#   bench/app/client_screenshots.sh [BUILD]   BUILD: a build folder (default build/release)
# Writes docs/screenshot-1366x768.png and docs/screenshot-scale-1.5.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${1:-build/release}
bin=$root/$build/bin
client=${CLIENT:-$bin/Tessary平刷个位大小}
[[ -x $client && -x $bin/lottery-server ]] || { echo "build $build first (scripts/build.sh release)" >&2; exit 1; }
for tool in xvfb-run xprop xwd convert display curl; do
    command -v "$tool" >/dev/null || { echo "client_screenshots.sh: $tool is missing" >&2; exit 1; }
done

state=$(mktemp -d)
server=
stop() {
    [[ -n $server ]] && kill "$server" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$state"
}
trap stop EXIT

# A server of the pictures' own on a loopback address of its own, where the client's deploy.ini points
# it (the app-init port 19300), so that no other server on this machine answers instead.
host=127.$((RANDOM % 200 + 20)).$((RANDOM % 250 + 1)).$((RANDOM % 250 + 1))
"$root/packaging/write-deploy-ini.sh" "$state/deploy.ini"
sed -i "s/^initHost=.*/initHost=$host/" "$state/deploy.ini"
"$bin/lottery-server" --listen "$host:19300" --deploy "$state/deploy.ini" --db "$state/lottery.db" \
    --interval 30 --test-control >"$state/server.log" 2>&1 &
server=$!
for _ in $(seq 100); do
    curl -s -o /dev/null "http://$host:19300/newphase" && break
    sleep 0.1
done

# One picture: the screen with its panel, the client with the environment given, once its web panel's
# page has asked the server for news (it has loaded and runs).
cat >"$state/picture.sh" <<'SH'
set -euo pipefail
state=$1 picture=$2 base=$3
shift 3
convert -size 1366x768 xc:'#4a5a6e' -fill '#23272e' -draw 'rectangle 0,0 1365,31' "$state/desktop.png"
display -window root "$state/desktop.png" 2>/dev/null || true
# The panel's rows are not the client's: the work area a window manager would announce.
xprop -root -format _NET_WORKAREA 32c -set _NET_WORKAREA 0,32,1366,736
mkdir -p "$state/work"
cd "$state/work"
before=$(curl -s "$base/control/requests" | grep -o '"/panel.json":[0-9]*' | cut -d: -f2 || true)
env QT_QPA_PLATFORM=xcb QT_RELY_ON_NET_WORKAREA_ATOM=1 SSC_DEPLOY="$state/deploy.ini" "$@" \
    "$CLIENT" >"$state/client.log" 2>&1 &
client=$!
for _ in $(seq 300); do
    now=$(curl -s "$base/control/requests" | grep -o '"/panel.json":[0-9]*' | cut -d: -f2 || true)
    [[ ${now:-0} -gt ${before:-0} ]] && break
    sleep 0.1
done
sleep 1 # the page's answer is drawn
xwd -root -silent | convert xwd:- "$picture"
kill "$client"
wait "$client" 2>/dev/null || true
SH

take() {
    local picture=$1
    shift
    CLIENT=$client xvfb-run -a -s "-screen 0 1366x768x24 -noreset" \
        bash "$state/picture.sh" "$state" "$picture" "http://$host:19300" "$@"
    echo "$picture"
}
take "$root/docs/screenshot-1366x768.png"
take "$root/docs/screenshot-scale-1.5.png" QT_SCALE_FACTOR=1.5
