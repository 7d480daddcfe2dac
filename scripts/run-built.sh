#!/usr/bin/env bash
# What scripts/run.sh does once everything is built: starts the reference lottery server at a
# demonstration pace unless one listens there already, and the client, which finds it through its
# loopback fallback. On a machine without a screen the client runs on a virtual one (Xvfb), and a
# picture of it is saved half-way between two draws, its countdown running. Ctrl+C (or SIGTERM) ends
# everything it started, the client first so that it never finds its screen gone.
#   scripts/run-built.sh [BIN]      BIN: the built programs (default build/release/bin)
# Environment: DRAW_INTERVAL, the server's pace in seconds (default 30); SSC_VERBOSE=1, the client's
# graphics and web-engine messages too; RUN_FOLDER, where deploy.ini, the server's draws (lottery.db),
# the user's choices (配置.ini) and the picture go (default BIN); RUN_LISTEN, the server's HOST:PORT
# (default 127.0.0.1:19200, where the client looks when deploy.ini names no initHost).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/release/bin}" && pwd)
folder=$(cd "${RUN_FOLDER:-$bin}" && pwd)
listen=${RUN_LISTEN:-127.0.0.1:19200}
interval=${DRAW_INTERVAL:-30}
client_program=$bin/Tessary平刷个位大小

# The operator's secrets, read by the client and the server alike: fresh random ones on the first run
# (the installed package makes its /etc/tessary-ssc/deploy.ini the same way).
deploy=$folder/deploy.ini
"$root/packaging/write-deploy-ini.sh" "$deploy"
export SSC_DEPLOY=$deploy

state=$(mktemp -d)
server='' client='' screen='' screen_holder='' waiting=''

# Waits for a child to end, at most two seconds (or $3 hundredths); then kills it (with a group of its
# own, the group).
await_child() {
    for _ in $(seq "${3:-200}"); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1" 2>/dev/null || true
            return 0
        fi
        sleep 0.01
    done
    kill -KILL "${2:-}$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
stop_child() {
    [[ -n $1 ]] || return 0
    kill "$1" 2>/dev/null && await_child "$1"
    return 0
}
stop_all() {
    trap - INT TERM EXIT
    stop_child "$waiting"
    stop_child "$client"
    # The screen's command ends, and xvfb-run takes its Xvfb down and its files away. (SIGPIPE: a shell
    # reports a command's end by any other signal on the terminal, "Terminated".)
    if [[ -n $screen_holder ]]; then
        # Killed, xvfb-run would leave its Xvfb's lock behind: a loaded machine gets three seconds. It
        # signals its Xvfb and leaves without waiting: the screen is gone once its lock is.
        kill -PIPE "$screen_holder" 2>/dev/null || true
        await_child "$screen" - 300
        for _ in $(seq 300); do
            [[ -e /tmp/.X${DISPLAY#:}-lock ]] || break
            sleep 0.01
        done
    elif [[ -n $screen ]]; then
        kill -- "-$screen" 2>/dev/null || true # a screen that never said where it is
        await_child "$screen" -
    fi
    stop_child "$server"
    rm -rf "$state"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Runs a command as a child that the script waits on, with its status. A signal runs the script's trap at
# once, where a command in the foreground would hold the trap until it ended, and one that handled a
# Ctrl+C itself would make the shell forget it.
in_child() {
    "$@" &
    waiting=$!
    local status=0
    wait "$waiting" || status=$?
    waiting=''
    return "$status"
}
pause() { in_child sleep "$1" || true; }

listening() { (exec 3<>"/dev/tcp/${listen%:*}/${listen##*:}") 2>/dev/null; }
if ! listening; then
    # Each part ends with this script even when it is killed outright.
    setpriv --pdeathsig TERM -- "$bin/lottery-server" --listen "$listen" --deploy "$deploy" \
        --db "$folder/lottery.db" --interval "$interval" &
    server=$!
    for _ in $(seq 500); do
        in_child listening && break
        pause 0.02
    done
fi

# The client keeps the user's choices (配置.ini) in its working directory.
cd "$folder"
start_client() {
    setpriv --pdeathsig TERM -- "$client_program" &
    client=$!
}
if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
    echo "The client is starting; close its window to end."
    start_client
    wait "$client" || true
    exit 0
fi

# xvfb-run holds the virtual screen for as long as its command runs: one that writes where the screen
# is and then waits for this script to end. It has a session of its own, since Xvfb ends at a Ctrl+C
# by itself, which would pull the screen away from under the client.
screen_file=$state/screen
setsid xvfb-run -a -s "-screen 0 1024x773x24" sh -c \
    'printf "%s\n%s\n%s\n" "$$" "$DISPLAY" "$XAUTHORITY" >"$1.part" && mv "$1.part" "$1" && exec tail --pid="$2" -f /dev/null' \
    sh "$screen_file" "$$" &
screen=$!
for _ in $(seq 500); do
    [[ -s $screen_file ]] && break
    kill -0 "$screen" 2>/dev/null || break
    pause 0.02
done
if [[ ! -s $screen_file ]]; then
    echo "run-built.sh: the virtual screen (Xvfb) did not start" >&2
    exit 1
fi
{ read -r screen_holder; read -r DISPLAY; read -r XAUTHORITY; } <"$screen_file"
export DISPLAY XAUTHORITY

# The screen leaves the window its design size with the margin it keeps from the screen's edges (12
# pixels all round, ui/placement.h), and the picture is the window, centred there.
picture=$folder/client-screenshot.png
half=$((interval / 2)).$((interval % 2 * 5))
echo "No display found: the client runs on a virtual screen (Xvfb $DISPLAY), and a picture of it is saved"
echo "to $picture ${half} s after each draw. Press Ctrl+C to end."
start_client

# The server's latest issue into $issue; empty when it does not answer.
read_latest_issue() {
    issue=''
    if in_child curl -s --max-time 2 -o "$state/issue" "http://$listen/newphase"; then
        read -r issue <"$state/issue" || true # the issue has no line end
    fi
}
take_picture() {
    xwd -root -silent | convert xwd:- -crop 1000x749+12+12 +repage "$picture.part.png" 2>/dev/null &&
        mv "$picture.part.png" "$picture"
}
# Every draw shows in the client as it comes, the countdown at 00：00 and the panel moving on: the
# picture waits half a draw interval after the server's latest issue has changed.
read_latest_issue
seen=$issue
while kill -0 "$client" 2>/dev/null; do
    pause 0.1
    read_latest_issue
    [[ -n $issue && $issue != "$seen" ]] || continue
    seen=$issue
    pause "$half"
    kill -0 "$client" 2>/dev/null || break
    in_child take_picture && echo "Screenshot after issue $issue: $picture"
done
