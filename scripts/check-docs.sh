#!/usr/bin/env bash
# Keeps the documents true to the tree: every path that README.md, CONTRIBUTING.md and docs/*.md
# name must exist, and every file of the project's folders (docs/ aside, whose pictures the
# documents show) must be named in the tree map, the "## The tree" section of CONTRIBUTING.md.
# A path may be written with one brace list (src/calc.{h,cpp}) or as a pattern (tests/*.sh):
# a pattern must match a file, and in the map it stands for every file it matches.
# Prints each fault, and fails if there is one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

documents=(README.md CONTRIBUTING.md docs/*.md)
map_document=CONTRIBUTING.md
map_heading='## The tree'

# The project's files, as git sees them where this is a checkout (untracked ones included, what
# .gitignore leaves out excluded), else every file outside the build and release folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard | sort -u)
else
    mapfile -t files < <(find . -type f ! -path './.git/*' ! -path './build*' ! -path './dist/*' |
        sed 's|^\./||' | sort)
fi
existing=()
for file in "${files[@]}"; do
    [ -e "$file" ] && existing+=("$file")
done

# The top-level folders, and the words of a document that are paths in one of them.
mapfile -t folders < <(printf '%s\n' "${existing[@]}" docs/ | grep / | cut -d/ -f1 | sort -u)
folder_pattern=$(printf '%s\n' "${folders[@]}" | sed 's/\./\\./g' | paste -sd'|')
# Prints the paths named in the files given, one a line, as FILE:LINE:PATH.
named_paths() {
    grep -HnoE "(^|[^A-Za-z0-9_./~-])($folder_pattern)/[A-Za-z0-9_.,{}*/+-]*" "$@" |
        sed -E 's/^([^:]*:[0-9]+:)[^A-Za-z0-9_.]?/\1/; s/[.,:]+$//'
}

# Prints the paths one written path stands for: its brace list expanded.
expand() {
    local path=$1 choice
    if [[ $path =~ ^([^{]*)\{([^}]*)\}(.*)$ ]]; then
        IFS=, read -ra choices <<<"${BASH_REMATCH[2]}"
        for choice in "${choices[@]}"; do
            printf '%s\n' "${BASH_REMATCH[1]}$choice${BASH_REMATCH[3]}"
        done
    else
        printf '%s\n' "$path"
    fi
}

faults=0
fault() {
    echo "check-docs: $*" >&2
    faults=$((faults + 1))
}

# Every named path exists.
while IFS= read -r named; do
    where=${named%:*}
    while IFS= read -r path; do
        if [[ $path == *'*'* ]]; then
            compgen -G "$path" >/dev/null || fault "$where: $path matches no file"
        elif [ ! -e "$path" ]; then
            fault "$where: $path does not exist"
        fi
    done < <(expand "${named##*:}")
done < <(named_paths "${documents[@]}")

# Every file is in the map.
map=$(awk -v heading="$map_heading" '$0 == heading { inside = 1; next }
    inside && /^## / { exit } inside' "$map_document")
[ -n "$map" ] || fault "$map_document: no section \"$map_heading\" with the tree map"
entries=()
while IFS= read -r named; do
    while IFS= read -r path; do
        entries+=("$path")
    done < <(expand "${named##*:}")
done < <(named_paths - <<<"$map")
for file in "${existing[@]}"; do
    [[ $file == */* && $file != docs/* ]] || continue
    listed=false
    for entry in "${entries[@]}"; do
        # shellcheck disable=SC2053  # an entry may be a pattern
        if [[ $file == $entry ]]; then
            listed=true
            break
        fi
    done
    $listed || fault "$file is not in the tree map ($map_document, \"$map_heading\")"
done

if [ "$faults" -ne 0 ]; then
    echo "check-docs: $faults fault(s)" >&2
    exit 1
fi
echo "check-docs: every path the documents name exists, and the tree map lists every file"
