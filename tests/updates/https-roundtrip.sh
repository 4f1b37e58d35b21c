#!/usr/bin/env bash
# Runs the update check's HTTPS round trips (the HttpsCheck tests) against real TLS: makes a
# throw-away certificate authority and server certificates, then runs the tests in a private mount
# namespace in which that authority stands in place of the system's CA bundle, so the product's
# own request (system store, verification on) is what trusts it. Where a private network namespace
# is possible too, the build's update host is mapped to 127.0.0.1 there and its own endpoint is
# asked on port 443, out of reach of everything else on the machine.
#
# Usage: https-roundtrip.sh <tarnel_updates_tests binary> [update host]
# Exits 77 (ctest: skipped) when this cannot be set up: not root, no unshare, no openssl.
set -euo pipefail

binary=${1:?usage: https-roundtrip.sh <tarnel_updates_tests binary> [update host]}
service_host=${2:-}
bundle=/etc/ssl/certs/ca-certificates.crt

skip() {
    echo "SKIPPED: $*"
    exit 77
}

[ -x "$binary" ] || { echo "no test binary at $binary"; exit 1; }
[ "$(id -u)" -eq 0 ] || skip "needs root for a private mount namespace"
command -v unshare >/dev/null || skip "unshare (util-linux) is missing"
command -v openssl >/dev/null || skip "openssl is missing"
[ -f "$bundle" ] || skip "no $bundle to stand in for"
unshare -m --propagation private true 2>/dev/null || skip "unshare -m is not permitted here"

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnel-https.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 143' INT TERM

# Own config, so the system's openssl.cnf adds no extensions of its own. OpenSSL expands every
# $ENV:: at load time, so CN and SAN are always set.
cnf=$work/openssl.cnf
cat >"$cnf" <<'EOF'
[req]
distinguished_name = dn
prompt = no
[dn]
CN = $ENV::CN
[ca_ext]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[server_ext]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = $ENV::SAN
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
EOF

ssl() { openssl "$@" 2>"$work/openssl.log" || { cat "$work/openssl.log"; exit 1; }; }
new_key() { ssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/$1.key"; }

# make_ca NAME COMMON-NAME
make_ca() {
    new_key "$1"
    CN=$2 SAN=DNS:unused ssl req -config "$cnf" -new -x509 -days 2 -key "$work/$1.key" \
        -extensions ca_ext -out "$work/$1.pem"
}

# issue NAME CA SUBJECT-ALT-NAMES
issue() {
    new_key "$1"
    CN=tarnel-test-server SAN=$3 ssl req -config "$cnf" -new -key "$work/$1.key" -out "$work/$1.csr"
    CN=unused SAN=$3 ssl x509 -req -in "$work/$1.csr" -CA "$work/$2.pem" -CAkey "$work/$2.key" \
        -set_serial "0x$(openssl rand -hex 8)" -days 2 -extfile "$cnf" -extensions server_ext -out "$work/$1.pem"
}

# The build's own host takes part only when it is a plain DNS name (an address would need a route).
if ! [[ $service_host =~ ^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$ && $service_host =~ [A-Za-z] ]]; then
    service_host=""
fi

names="IP:127.0.0.1,DNS:localhost${service_host:+,DNS:$service_host}"
make_ca ca "Tarnel Test CA"
make_ca stranger-ca "Tarnel Untrusted CA"
issue trusted ca "$names"
issue stranger stranger-ca "$names"
issue otherhost ca "DNS:other.example"

net_flag=""
if [ -n "$service_host" ] && command -v ip >/dev/null && unshare -m -n --propagation private true 2>/dev/null; then
    net_flag="-n"
    printf '127.0.0.1 localhost %s\n::1 localhost\n' "$service_host" >"$work/hosts"
else
    service_host=""
fi

inside='set -e
if [ -n "$TLS_NET" ]; then
    ip link set lo up
    mount --bind "$TLS_DIR/hosts" /etc/hosts
fi
mount --bind "$TLS_DIR/ca.pem" /etc/ssl/certs/ca-certificates.crt
exec "$@"'

status=0
TLS_DIR=$work TLS_NET=$net_flag timeout --kill-after=5 100 \
    unshare -m $net_flag --propagation private sh -c "$inside" https-roundtrip \
    env TARNEL_TEST_TLS_DIR="$work" ${service_host:+TARNEL_TEST_TLS_SERVICE_HOST=$service_host} \
    "$binary" --gtest_filter='HttpsCheck*' --gtest_color=no >"$work/run.log" 2>&1 || status=$?
cat "$work/run.log"
[ "$status" -eq 0 ] || { echo "HttpsCheck tests failed (exit $status)"; exit "$status"; }

# A run in which the tests skipped themselves proves nothing: only the build's own endpoint may
# skip, and only without a private network namespace.
# (gtest names each skipped test twice: when it runs and in the summary.)
skipped=$(sed -n 's/^\[  SKIPPED \] \(HttpsCheck[^ ]*\).*/\1/p' "$work/run.log" | sort -u | wc -l)
allowed=0
[ -n "$service_host" ] || allowed=1
grep -q '^\[  PASSED  \] [1-9]' "$work/run.log" || { echo "no HttpsCheck test ran"; exit 1; }
[ "$skipped" -le "$allowed" ] || { echo "$skipped HttpsCheck tests skipped themselves"; exit 1; }
echo "HttpsCheck: passed${service_host:+ (own endpoint https://$service_host/api/updates included)}"
