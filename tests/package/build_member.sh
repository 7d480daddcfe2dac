#!/usr/bin/env bash
# Configures and builds another member of the family of clients beside a built folder, from the same
# source tree, with the same build type and release key, and makes its Debian package: the client alone
# (SSC_CLIENT_ONLY), since the server's package comes from the first build.
#     tests/package/build_member.sh BUILD_DIR MEMBER_DIR -DSSC_PACKAGE_ID=... [-DSSC_...=VALUE...]
# Leaves MEMBER_DIR/<package id>_<version>_<arch>.deb; a second run builds only what changed.
set -euo pipefail

build=$(realpath "$1")
member=$2
shift 2

cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
source_dir=$(cached CMAKE_HOME_DIRECTORY)
settings=(-G Ninja "-DCMAKE_BUILD_TYPE=$(cached CMAKE_BUILD_TYPE)" -DSSC_CLIENT_ONLY=ON
    "-DSSC_WERROR=$(cached SSC_WERROR)" -DSSC_TEST_RELEASE_KEY=OFF)
for launcher in CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER; do
    value=$(cached "$launcher")
    [[ -z $value ]] || settings+=("-D$launcher=$value")
done
# The family shares the operator's release key: the first build's, or the throw-away one it made.
key=$(cached SSC_RELEASE_PUBLIC_KEY)
[[ -n $key || ! -f $build/release-key/release-public.pem ]] || key=$build/release-key/release-public.pem
[[ -z $key ]] || settings+=("-DSSC_RELEASE_PUBLIC_KEY=$key")

mkdir -p "$member"
logged() {
    "$@" >"$member/step.log" 2>&1 || { tail -n 40 "$member/step.log" >&2; return 1; }
}
logged cmake -S "$source_dir" -B "$member" "${settings[@]}" "$@"
logged cmake --build "$member"
rm -f "$member"/*.deb
(cd "$member" && cpack -G DEB >/dev/null)
