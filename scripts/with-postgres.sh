#!/usr/bin/env bash
# Runs a command beside a throwaway PostgreSQL cluster of its own: made in a private temporary
# folder, reachable only through a Unix socket there (no TCP), without fsync, and removed when
# the command ends. The command finds it in MV_TEST_POSTGRES ("host=FOLDER user=NAME"), and
# MV_TEST_POSTGRES_ADDRESS gives a postgresql:// address of its database "postgres".
# PostgreSQL refuses to run as root: as root the cluster runs as the user nobody.
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
    echo "with-postgres: PostgreSQL's server programs are missing (scripts/deps.sh installs them)" >&2
    exit 1
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/mv-pg.XXXXXX")
user=$(id -un)
as=()
if [ "$(id -u)" -eq 0 ]; then
    user=nobody
    chown nobody "$dir"
    as=(runuser -u nobody --)
fi

stop() {
    "${as[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
}
trap stop EXIT

"${as[@]}" "$bindir/initdb" -D "$dir/data" -U "$user" --auth=trust -E UTF8 --locale=C.UTF-8 \
    >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
"${as[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
    -o "-k $dir -c listen_addresses= -F -c max_connections=300 -c shared_buffers=32MB" \
    >/dev/null || { cat "$dir/server.log" >&2; exit 1; }

export MV_TEST_POSTGRES="host=$dir user=$user"
export MV_TEST_POSTGRES_ADDRESS="postgresql:///postgres?host=$dir&user=$user"
status=0
"$@" || status=$?
exit $status
