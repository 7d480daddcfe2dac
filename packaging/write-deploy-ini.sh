#!/bin/sh
# Writes deploy.ini with fresh random secrets when FILE does not exist yet; an existing file is left
# as it is. The client and the reference server of one machine share it.
#     write-deploy-ini FILE [MODE]   (MODE of a new file, default 0600)
set -e
file=$1
mode=${2:-0600}
[ -e "$file" ] && exit 0

random_text() { LC_ALL=C tr -dc "$1" </dev/urandom | head -c "$2" || true; }
answer_factor=$(($(od -An -N4 -tu4 /dev/urandom) % 90000000 + 1000))
mkdir -p "$(dirname "$file")"
# Made aside with no access for others and renamed, so the secrets are never readable half-written.
# Whatever stops it before the rename (a full disk, a signal) takes the partial file away with it.
partial=
trap '[ -z "$partial" ] || rm -f "$partial"' EXIT
trap 'exit 1' HUP INT TERM
partial=$(mktemp "$file.XXXXXX")
cat >"$partial" <<INI
[deploy]
initHost=
fixedKey=$(random_text 'a-z0-9' 15)
answerFactor=$answer_factor
accessToken=$(random_text 'A-Za-z0-9' 24)
lotteryUtcOffset=480
INI
chmod "$mode" "$partial"
mv "$partial" "$file"
partial=
