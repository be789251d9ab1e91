#!/usr/bin/env bash
# Makes the release notes of the Debian package and of the AppStream metainfo from NEWS, the
# one release history:
#
#   release-notes.sh debian EMAIL       prints the Debian changelog (English), the maintainer
#                                       writing as "Calquo developers <EMAIL>"
#   release-notes.sh metainfo           prints the metainfo's <releases> (English)
#   release-notes.sh write              writes that <releases> into the metainfo's template in
#                                       res/
#
# The build makes the changelog with it and stops when the metainfo's <releases> are not what
# NEWS gives (cmake/install.cmake); after a change to NEWS, "release-notes.sh write" brings the
# metainfo up to date, and scripts/update-po.sh its texts in the catalogues of po/, which give
# them in the other languages as they give the rest of the metainfo. A NEWS it cannot read is
# named with the line at fault.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
news=$root/NEWS
metainfo=$root/res/io.github.calquo.Calquo.metainfo.xml.in

usage() {
    echo "usage: $0 debian EMAIL | metainfo | write" >&2
    exit 2
}

# Prints NEWS in the form asked for: debian or metainfo.
render() {
    LC_ALL=C awk -v form="$1" -v email="${2:-}" '
    function fail(message) {
        printf "NEWS:%d: %s\n", NR, message > "/dev/stderr"
        failed = 1
        exit 1
    }
    function escape(text) {
        gsub(/&/, "\\&amp;", text)
        gsub(/</, "\\&lt;", text)
        gsub(/>/, "\\&gt;", text)
        return text
    }
    # Adds a line to the text being read: the paragraph (item 0) or an item.
    function add(text) {
        if (length(text) > 76)
            fail("a line longer than 76 characters, which the Debian changelog cannot hold")
        key = releases SUBSEP item
        if (key in notes)
            notes[key] = notes[key] "\n" text
        else
            notes[key] = text
    }
    /^[0-9][0-9.]* \([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\)$/ {
        releases++
        version[releases] = $1
        date[releases] = substr($2, 2, 10)
        items[releases] = 0
        item = 0
        next
    }
    !releases || /^=+$/ || /^$/ { next }
    /^\* / {
        item = ++items[releases]
        add(substr($0, 3))
        next
    }
    item {
        if (!/^  [^ ]/)
            fail("an item goes on in lines indented by two spaces")
        $0 = substr($0, 3)
    }
    /^[ *]/ { fail("neither a paragraph line, an item nor its continuation") }
    { add($0) }
    END {
        if (failed)
            exit 1
        if (!releases)
            fail("no release: a line \"VERSION (YYYY-MM-DD)\" starts each")
        if (form == "debian") {
            for (r = 1; r <= releases; r++) {
                printf "%scalquo (%s) unstable; urgency=medium\n\n", (r > 1 ? "\n" : ""), version[r]
                lines = split(notes[r SUBSEP 0], line, "\n")
                for (l = 1; l <= lines; l++)
                    printf "%s%s\n", (l == 1 ? "  * " : "    "), line[l]
                for (i = 1; i <= items[r]; i++) {
                    lines = split(notes[r SUBSEP i], line, "\n")
                    for (l = 1; l <= lines; l++)
                        printf "%s%s\n", (l == 1 ? "    - " : "      "), line[l]
                }
                # The changelog date of the release day, at midnight.
                command = "LC_ALL=C date -u -d " date[r] " \"+%a, %d %b %Y 00:00:00 +0000\""
                command | getline stamp
                close(command)
                printf "\n -- Calquo developers <%s>  %s\n", email, stamp
            }
        } else {
            print "  <releases>"
            for (r = 1; r <= releases; r++) {
                printf "    <release version=\"%s\" date=\"%s\">\n", version[r], date[r]
                print "      <description>"
                for (i = 0; i <= items[r]; i++) {
                    if (i == 1)
                        print "        <ul>"
                    if (!((r SUBSEP i) in notes))
                        continue
                    tag = i ? "li" : "p"
                    indent = i ? "          " : "        "
                    lines = split(escape(notes[r SUBSEP i]), line, "\n")
                    printf "%s<%s>", indent, tag
                    for (l = 1; l <= lines; l++)
                        printf "%s%s", (l == 1 ? "" : "\n" indent "  "), line[l]
                    printf "</%s>\n", tag
                }
                if (items[r])
                    print "        </ul>"
                print "      </description>"
                print "    </release>"
            }
            print "  </releases>"
        }
    }' "$news"
}

case "${1:-}" in
    debian)
        [ $# -eq 2 ] || usage
        render debian "$2"
        ;;
    metainfo)
        [ $# -eq 1 ] || usage
        render metainfo
        ;;
    write)
        [ $# -eq 1 ] || usage
        releases=$(render metainfo)
        if ! grep -q '^  <releases>$' "$metainfo" || ! grep -q '^  </releases>$' "$metainfo"; then
            echo "$metainfo: no <releases> block to write into" >&2
            exit 1
        fi
        updated=$(mktemp)
        trap 'rm -f "$updated"' EXIT
        # The lines before <releases> and after </releases> stay; the block between is NEWS's.
        awk -v releases="$releases" '
            /^  <releases>$/ { print releases; skipping = 1; next }
            skipping && /^  <\/releases>$/ { skipping = 0; next }
            !skipping' "$metainfo" >"$updated"
        cat "$updated" >"$metainfo"
        echo "release-notes: wrote the <releases> of NEWS into ${metainfo#"$root"/}"
        ;;
    *) usage ;;
esac
