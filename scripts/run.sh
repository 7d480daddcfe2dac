#!/usr/bin/env bash
# Installs what is missing, builds everything, starts the reference lottery server on 127.0.0.1:19200 at
# a demonstration pace when nothing listens there yet, and starts the client, which finds the server
# through its loopback fallback. DRAW_INTERVAL sets the pace in seconds (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
# The release preset makes a throw-away release-signing key pair in build/release/release-key and builds
# its public half into the client and the updater (README, "Signed releases"): fine for this
# demonstration, never for a client that is shipped.
scripts/build.sh release

bin=$PWD/build/release/bin
deploy=$bin/deploy.ini
# The operator's secrets, read by the client and the server alike: fresh random ones on the first run
# (the installed package makes its /etc/tessary-ssc/deploy.ini the same way).
packaging/write-deploy-ini.sh "$deploy"

listening() { (exec 3<>/dev/tcp/127.0.0.1/19200) 2>/dev/null; }
if ! listening; then
    "$bin/lottery-server" --listen 127.0.0.1:19200 --deploy "$deploy" --db "$bin/lottery.db" \
        --interval "${DRAW_INTERVAL:-30}" &
    server=$!
    trap 'kill "$server" 2>/dev/null || true' EXIT
    for _ in $(seq 100); do
        listening && break
        sleep 0.1
    done
fi

# The client keeps the user's choices (配置.ini) in its working directory.
cd "$bin"
if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
    echo "The client is starting; close its window to end."
    exec ./Tessary平刷个位大小
fi

# No screen here: the client runs on a virtual one, and a picture of it is saved every 30 seconds. The
# screen leaves the window its design size with the margin it keeps from the screen's edges (12 pixels
# all round, ui/placement.h), and the picture is the window, centred there.
picture=$bin/client-screenshot.png
cat >"$bin/.headless-client.sh" <<SH
./Tessary平刷个位大小 &
client=\$!
while kill -0 \$client 2>/dev/null; do
    sleep "\${1:-30}"
    xwd -root -silent | convert xwd:- -crop 1000x749+12+12 +repage "$picture.tmp.png" 2>/dev/null &&
        mv "$picture.tmp.png" "$picture" && echo "Screenshot: $picture"
done
SH
echo "No display found: the client runs on a virtual screen (Xvfb). Press Ctrl+C to end."
xvfb-run -a -s "-screen 0 1024x773x24" bash "$bin/.headless-client.sh" 30
