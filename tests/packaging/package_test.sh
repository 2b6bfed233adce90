#!/usr/bin/env bash
# The installation and the Debian package, checked from the outside:
#   - `cmake --install` into a prefix lays the programs, links, units and system files out;
#   - cpack builds the package; `dpkg -x` of it holds exactly the intended files under /usr,
#     its maintainer scripts are valid shell and its dependencies name the libraries;
#   - the units pass `systemd-analyze verify` (an instance named after an escaped identity);
#   - the packaged programs run: Dbmend creates a database, the packaged server serves on it
#     and the packaged orvane-ctl reports it.
# usage: package_test.sh BUILD_DIR
set -euo pipefail

BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
SERVER_PID=""
cleanup() {
    if [[ -n "$SERVER_PID" ]]; then
        kill "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

PROGRAMS=(Dbmend OrvaneServer ketmail-send libKetmail.so orvane-client orvane-ctl orvane-post)
UNITS=(orvane-server@.service)
TOOLS=(ketmail-send orvane-client orvane-ctl orvane-post)
# The hosting manager and its tool, once the build has them.
if [[ -x "$BUILD/bin/Pellmar" ]]; then
    PROGRAMS+=(Pellmar)
    UNITS+=(pellmar.service)
fi
if [[ -x "$BUILD/bin/QuillSetup" ]]; then
    PROGRAMS+=(QuillSetup)
fi
# The organisation-chart editor and its edit-mode picture.
FILES=()
if [[ -x "$BUILD/bin/Manager" ]]; then
    PROGRAMS+=(Manager)
    FILES+=(/lib/orvane/image/mail.bmp)
fi
# The browser client's page, served from "web" beside the server.
for f in "$(dirname "$0")"/../../server/web/page/*; do
    FILES+=("/lib/orvane/web/$(basename "$f")")
done
if [[ -x "$BUILD/bin/pellmar-ctl" ]]; then
    PROGRAMS+=(pellmar-ctl)
    TOOLS+=(pellmar-ctl)
fi

# The files of an installation, relative to its prefix (one per line, sorted).
expected_files() {
    {
        for p in "${PROGRAMS[@]}"; do echo "/lib/orvane/$p"; done
        for f in "${FILES[@]}"; do echo "$f"; done
        for t in "${TOOLS[@]}"; do echo "/bin/$t"; done
        for u in "${UNITS[@]}"; do echo "/lib/systemd/system/$u"; done
        echo "/lib/sysusers.d/orvane.conf"
        echo "/lib/tmpfiles.d/orvane.conf"
        echo "/share/polkit-1/rules.d/60-orvane.rules"
        echo "/share/doc/orvane/README.md"
    } | sort
}

# Checks the installation in folder DIR, whose units name the programs under PREFIX.
check_layout() {
    local dir=$1 prefix=$2
    local actual
    actual=$(cd "$dir" && find . \( -type f -o -type l \) | sed 's|^\.||' | sort)
    [[ "$actual" == "$(expected_files)" ]] ||
        fail "files under $dir differ:"$'\n'"$(diff <(echo "$actual") <(expected_files))"
    for t in "${TOOLS[@]}"; do
        [[ "$(readlink "$dir/bin/$t")" == "../lib/orvane/$t" ]] ||
            fail "bin/$t does not link to ../lib/orvane/$t"
    done
    for p in "${PROGRAMS[@]}"; do
        [[ "$p" == *.so || -x "$dir/lib/orvane/$p" ]] || fail "$p is not executable"
    done
    local unit="$dir/lib/systemd/system/orvane-server@.service"
    for line in "ExecStart=$prefix/lib/orvane/OrvaneServer \"%I\" --hosted" \
        "ExecReload=$prefix/lib/orvane/orvane-ctl --server \"%I\" reload-settings" \
        "User=orvane" "Environment=ORVANE_HOME=/var/lib/orvane" \
        "Environment=XDG_CONFIG_HOME=/etc/orvane" "Environment=ORVANE_RUNTIME_DIR=/run/orvane" \
        "Restart=on-failure" "LimitNOFILE=65536" "ProtectSystem=strict" "PrivateTmp=yes" \
        "NoNewPrivileges=yes" "ReadWritePaths=/etc/orvane" "StateDirectory=orvane"; do
        grep -qxF "$line" "$unit" || fail "orvane-server@.service lacks: $line"
    done
    grep -qE '^u orvane - ' "$dir/lib/sysusers.d/orvane.conf" || fail "no service user"
    grep -qE '^d /var/lib/orvane 0750 orvane orvane' "$dir/lib/tmpfiles.d/orvane.conf" ||
        fail "no data folder"
    grep -qE '^d /etc/orvane 0750 orvane orvane' "$dir/lib/tmpfiles.d/orvane.conf" ||
        fail "no settings folder"
}

# 1. cmake --install into a prefix of its own.
cmake --install "$BUILD" --prefix "$WORK/prefix" >/dev/null
check_layout "$WORK/prefix" "$WORK/prefix"
echo "install layout: ok"

# 2. The package.
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$WORK/cpack.log")"
DEBS=("$WORK"/pkg/*.deb)
[[ ${#DEBS[@]} -eq 1 && -f "${DEBS[0]}" ]] || fail "cpack made no single .deb"
DEB=${DEBS[0]}
[[ "$(dpkg-deb -f "$DEB" Package)" == orvane ]] || fail "package name"
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
for lib in libsqlite3 libsodium libssl3 "systemd | adduser"; do
    [[ "$DEPENDS" == *"$lib"* ]] || fail "Depends lacks $lib: $DEPENDS"
done
dpkg-deb -e "$DEB" "$WORK/control"
for s in postinst prerm postrm; do
    [[ -x "$WORK/control/$s" ]] || fail "$s missing or not executable"
    sh -n "$WORK/control/$s" || fail "$s is not valid shell"
done
grep -q 'systemd-sysusers orvane.conf' "$WORK/control/postinst" || fail "postinst makes no user"
grep -q '/usr/lib/orvane/Dbmend --create' "$WORK/control/postinst" || fail "postinst makes no db"

mkdir -p "$WORK/root"
dpkg -x "$DEB" "$WORK/root"
[[ "$(ls -A "$WORK/root")" == usr ]] || fail "the package installs outside /usr: $(ls -A "$WORK/root")"
check_layout "$WORK/root/usr" /usr
echo "package layout: ok ($(du -h "$DEB" | cut -f1))"

# 3. The units, verified in a root that holds the system's own units beside the package's.
mkdir -p "$WORK/vroot"
cp -a "$WORK/root/." "$WORK/vroot/"
cp -an /usr/lib/systemd/system/. "$WORK/vroot/usr/lib/systemd/system/"
# The system programs the units call besides ours (the reload's kill).
mkdir -p "$WORK/vroot/bin"
cp "$(readlink -f /bin/kill)" "$WORK/vroot/bin/kill"
INSTANCE=$(systemd-escape --template=orvane-server@.service 'ambrel|veltrasoft')
[[ "$INSTANCE" == 'orvane-server@ambrel\x7cveltrasoft.service' ]] || fail "escaped as $INSTANCE"
[[ "$(systemd-escape --unescape --instance "$INSTANCE")" == 'ambrel|veltrasoft' ]] ||
    fail "the instance does not unescape to the identity"
VERIFY_UNITS=("$INSTANCE")
[[ " ${UNITS[*]} " == *" pellmar.service "* ]] && VERIFY_UNITS+=(pellmar.service)
for u in "${VERIFY_UNITS[@]}"; do
    out=$(systemd-analyze verify --root="$WORK/vroot" "$u" 2>&1) || fail "verify $u: $out"
    # Warnings (unknown keys, bad values) do not change the exit code: any output is a fault.
    [[ -z "$out" ]] || fail "verify $u: $out"
done
echo "systemd-analyze verify: ok"

# 4. The service user and its folders, made from the package's files into that root as the
#    maintainer script and systemd make them on a real machine.
if [[ $(id -u) -eq 0 ]]; then
    mkdir -p "$WORK/vroot/etc"
    systemd-sysusers --root="$WORK/vroot" orvane.conf 2>/dev/null
    grep -qx 'orvane:x:[0-9]*:[0-9]*:Orvane messenger suite:/var/lib/orvane:/usr/sbin/nologin' \
        "$WORK/vroot/etc/passwd" || fail "no service user: $(cat "$WORK/vroot/etc/passwd")"
    systemd-tmpfiles --root="$WORK/vroot" --create orvane.conf
    for d in var/lib/orvane etc/orvane; do
        [[ "$(stat -c %a "$WORK/vroot/$d")" == 750 ]] || fail "/$d is not 0750"
    done
    echo "service user and folders: ok"
else
    echo "service user and folders: skipped (needs root)"
fi

# 5. The packaged programs run.
HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR"
export ORVANE_HOME="$HOME_DIR" XDG_CONFIG_HOME="$HOME_DIR" ORVANE_RUNTIME_DIR="$HOME_DIR/run"
"$WORK/root/usr/lib/orvane/Dbmend" --create --demo >/dev/null || fail "packaged Dbmend"
PORT=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$WORK/root/usr/lib/orvane/OrvaneServer" --headless --port "$PORT" >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
CTL="$WORK/root/usr/bin/orvane-ctl"
for _ in $(seq 1 300); do
    "$CTL" status >/dev/null 2>&1 && break
    kill -0 "$SERVER_PID" 2>/dev/null || fail "packaged server ended: $(cat "$WORK/server.log")"
    sleep 0.1
done
STATUS=$("$CTL" --json status) || fail "packaged orvane-ctl status: $STATUS"
[[ "$STATUS" == *"\"port\":$PORT,"* && "$STATUS" == *"\"pid\":$SERVER_PID,"* ]] ||
    fail "status does not name the server: $STATUS"
kill "$SERVER_PID"
wait "$SERVER_PID" || true
SERVER_PID=""
echo "packaged programs: ok"
