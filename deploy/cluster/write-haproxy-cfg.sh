#!/usr/bin/env bash
# Writes the HAProxy configuration of a lottery-server cluster's front on standard output: the front's
# addresses, the replicas behind it. The same file serves one machine (loopback addresses, run-local.sh)
# and several (real addresses).
#     write-haproxy-cfg.sh [--maxconn N] [--source ADDR] FRONT_ADDR:PORT[,...] REPLICA_ADDR:PORT...
# The front listens on every address of its comma-separated list, IPv6 ones in brackets
# ("127.0.0.1:19200,[::1]:19200").
# --maxconn: connections the front holds at once (default 20000); each takes two open files, one
# towards the client and one towards a replica, so the proxy needs twice that many.
# --source: the address the front connects to the replicas from (default: the system's choice); it is
# the one deploy.ini's trustedProxies must name.
set -euo pipefail
usage() {
    echo "usage: write-haproxy-cfg.sh [--maxconn N] [--source ADDR] FRONT_ADDR:PORT[,...] REPLICA_ADDR:PORT..." >&2
    exit 2
}
# What goes into the configuration is checked first: a stray word or line would change what it says.
address='[][0-9A-Za-z.:_-]+'
need() { [[ $2 =~ ^$1$ ]] || { echo "write-haproxy-cfg.sh: not $3: '$2'" >&2; exit 2; }; }
maxconn=20000
source_address=
while (($# > 0)); do
    case $1 in
    --maxconn) (($# > 1)) || usage; need '[1-9][0-9]{0,6}' "$2" "a number of connections"; maxconn=$2; shift 2 ;;
    --source) (($# > 1)) || usage; need "$address" "$2" "an address"; source_address=$2; shift 2 ;;
    *) break ;;
    esac
done
(($# >= 2)) || usage
front=$1
shift
listen_address="$address:[0-9]{1,5}"
need "$listen_address(,$listen_address)*" "$front" "ADDR:PORT[,ADDR:PORT...]"
for part in "$@"; do
    need "$listen_address" "$part" "ADDR:PORT"
done

# The replicas' lines of a backend, and the address they are reached from.
servers() {
    if [[ -n $source_address ]]; then
        echo "    # The replicas believe this address's X-Forwarded-For (deploy.ini's trustedProxies)."
        echo "    source $source_address"
    fi
    local index=1 replica
    for replica in "$@"; do
        echo "    server replica-$index $replica check"
        index=$((index + 1))
    done
}

cat <<CFG
# The front of a lottery-server cluster (written by deploy/cluster/write-haproxy-cfg.sh).
#
# Clients reach every replica through this one address: deploy.ini's publicBaseUrl names it, so the
# init answer sends their draw calls and latest-issue requests here. A client's key request and the
# call made with that key must meet one replica, so requests are balanced by the client's address.
# Replicas believe the X-Forwarded-For this front appends only because deploy.ini's trustedProxies
# names this front's address.

global
    # Connections held at once, towards clients and replicas together.
    maxconn $maxconn

defaults
    mode http
    # The client gives up on a connection after 5 s and on a whole request after 15 s.
    timeout connect 5s
    timeout client 15s
    timeout server 15s
    # A request's headers must arrive within 10 s, as at a replica.
    timeout http-request 10s
    timeout http-keep-alive 5s
    # A request may wait this long for one of a replica's connections (maxconn below).
    timeout queue 10s
    # A replica must answer its health check within 1 s.
    timeout check 1s
    # A request whose connection to a replica fails is tried once more, on another replica.
    retries 1
    option redispatch

frontend lottery
    bind $front
    maxconn $maxconn
    # One address may hold 128 connections at once, as at a replica that clients reach directly. The
    # table's IPv6 keys hold IPv4 addresses too (as ::ffff:a.b.c.d): clients of both families count.
    stick-table type ipv6 size 1m expire 60s store conn_cur
    tcp-request connection track-sc0 src
    tcp-request connection reject if { sc0_conn_cur gt 128 }
    # What a client writes into X-Forwarded-For itself proves nothing: dropped, then the address this
    # front saw is appended.
    http-request del-header X-Forwarded-For
    option forwardfor
    # When every replica is late (the primary or its upstream is down, and all of them relay it), they
    # still serve what they hold rather than the front refusing everyone.
    use_backend replicas_serving if { nbsrv(replicas) eq 0 }
    default_backend replicas

backend replicas
    # One client, one replica: its key and its call meet. Consistent hashing moves only the clients of
    # a replica that leaves or comes back.
    balance source
    hash-type consistent
    # /healthz is 200 while the replica's store answers and its newest draw is not late. A replica that
    # fails two checks a second apart (half a second apart once one has failed) is taken out: within
    # 3 s of its failure; two good checks bring it back.
    option httpchk GET /healthz
    http-check expect status 200
    default-server inter 1s fastinter 500ms downinter 1s fall 2 rise 2 maxconn 2000
CFG
servers "$@"
cat <<CFG

backend replicas_serving
    # The same replicas, in the same order (so each client keeps its replica), checked only for
    # answering the latest-issue request.
    balance source
    hash-type consistent
    option httpchk GET /newphase
    http-check expect status 200
    default-server inter 1s fastinter 500ms downinter 1s fall 2 rise 2 maxconn 2000
CFG
servers "$@"
