#!/usr/bin/env bash
# The catalogues in po/ are whole and current: the template made anew from the sources is the
# one in the tree (but for its date), and each catalogue of LINGUAS translates every text of
# it, none fuzzy, and holds no text the sources no longer have.
#
#   po_test.sh
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
po=$here/../po
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

bash "$here/../scripts/update-po.sh" --template "$work/calquo.pot"
undated() { grep -v '^"POT-Creation-Date: ' "$1"; }
if ! diff -u <(undated "$po/calquo.pot") <(undated "$work/calquo.pot") >"$work/diff"; then
    cat "$work/diff" >&2
    fail "po/calquo.pot is not the template the sources make: run scripts/update-po.sh"
fi

languages=$(sed 's/#.*//' "$po/LINGUAS")
[ -n "${languages//[[:space:]]/}" ] || fail "po/LINGUAS lists no language"
for language in $languages; do
    catalogue=$po/$language.po
    [ -f "$catalogue" ] || { fail "po/LINGUAS lists $language, and there is no po/$language.po"; continue; }
    # The Windows program reads its catalogues' texts as UTF-8.
    grep -qx '"Content-Type: text/plain; charset=UTF-8\\n"' "$catalogue" ||
        fail "po/$language.po is not written in UTF-8"
    # Every text of the template translated, and not fuzzy (msgcmp counts both as missing).
    msgcmp "$catalogue" "$work/calquo.pot" || fail "po/$language.po leaves texts untranslated"
    [ -z "$(msgattrib --only-fuzzy --no-obsolete "$catalogue")" ] ||
        fail "po/$language.po has fuzzy entries"
    # No text the sources no longer have, obsolete (#~) or not.
    msgcmp --use-fuzzy --use-untranslated "$work/calquo.pot" "$catalogue" ||
        fail "po/$language.po translates texts the sources no longer have"
    [ -z "$(msgattrib --only-obsolete "$catalogue")" ] ||
        fail "po/$language.po keeps obsolete entries"
    echo "po/$language.po: $(msgfmt --statistics -o /dev/null "$catalogue" 2>&1)"
done
[ "$failed" = 0 ] || exit 1
echo PASS
