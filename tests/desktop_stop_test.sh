#!/usr/bin/env bash
# A desktop whose window manager (or compositor) ignores SIGTERM is still stopped when its command
# is done: tests/desktop.sh runs a command that does nothing on that desktop and must return the
# command's status, 0, having killed what ignored the signal and said so, with nothing of the
# desktop left running. The window manager is a stand-in found first on the PATH, which runs
# the real one and ignores SIGTERM itself, as one whose main loop missed the signal would.
#
#   desktop_stop_test.sh weston|mutter|openbox
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
kind=$1
real=$(command -v "$kind") || fail "$kind is not installed"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/bin"
cat >"$work/bin/$kind" <<STANDIN
#!/usr/bin/env bash
# SIGTERM is ignored here and, unless it sets a handler of its own, in the real one.
trap '' TERM
echo \$\$ >"$work/group"
"$real" "\$@"
# Still running once the real one is done, until SIGKILL.
while :; do sleep 1; done
STANDIN
chmod +x "$work/bin/$kind"

status=0
PATH=$work/bin:$PATH bash "$(dirname "${BASH_SOURCE[0]}")/desktop.sh" "$kind" true \
    2>"$work/stderr" || status=$?
cat "$work/stderr" >&2
[ "$status" = 0 ] || fail "desktop.sh $kind true ended with status $status, not the command's 0"
[ -s "$work/group" ] || fail "the stand-in for $kind never ran"
group=$(cat "$work/group")
grep -q "desktop.sh: .* still ran .* after SIGTERM: sending it SIGKILL" "$work/stderr" ||
    fail "desktop.sh did not say that it had to kill the stand-in for $kind"
if kill -0 -- "-$group" 2>/dev/null; then
    kill -KILL -- "-$group" 2>/dev/null || true
    fail "processes of the stand-in's session (process group $group) outlived desktop.sh"
fi
echo "PASS: desktop.sh stopped a $kind that ignores SIGTERM, and returned the command's 0"
