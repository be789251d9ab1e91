#!/usr/bin/env bash
# Makes the catalogues' template, po/calquo.pot, from the texts the sources mark for translation
# (wxTRANSLATE and _ in the C++ sources; the desktop entry's and the AppStream metainfo's
# templates, through gettext's rules for each), and brings each language's catalogue of
# po/LINGUAS up to date with it (msgmerge: a new text comes in untranslated, a changed one fuzzy).
#
#   scripts/update-po.sh                     the template, then every catalogue
#   scripts/update-po.sh --template FILE     the template alone, written to FILE
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(calquo_root)
export LC_ALL=C  # the sources in the same order everywhere

template=$root/po/calquo.pot
merge=1
case "${1:-}" in
    "") ;;
    --template) template=${2:?usage: $0 [--template FILE]}; merge=0 ;;
    *) echo "usage: $0 [--template FILE]" >&2; exit 2 ;;
esac

cd "$root"
# Only the file of each text, not its line, so that an edit elsewhere in a file leaves the
# template as it was. The desktop entry's keys that are texts to translate, and no others (its
# Icon is a name, not a text).
xgettext --from-code=UTF-8 --add-comments=TRANSLATORS: --add-location=file \
    --package-name=Calquo --copyright-holder="Calquo developers" \
    -k -kwxTRANSLATE -k_ -kName -kGenericName -kComment -kKeywords \
    -o "$template" src/*.cpp src/*/*.cpp res/*.desktop.in res/*.metainfo.xml.in

[ "$merge" = 1 ] || exit 0
while read -r line; do
    for language in ${line%%#*}; do
        msgmerge --quiet --update --backup=none --add-location=file "po/$language.po" "$template"
    done
done <po/LINGUAS
