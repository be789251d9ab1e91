# Sourced by scripts/windows-toolkit.sh: the source entries (deb-src) of the Debian archive the
# system installs from, for an apt configuration of its own that downloads a source package
# without adding a source to the system's.
# shellcheck shell=bash

# Prints one deb-src line for each suite of the archive that the deb entries under ETC_APT name,
# for the release CODENAME and its updates (not its security archive, nor any other archive):
#   calquo_deb_src_lines ETC_APT CODENAME
# Both layouts of Debian 12 are read, alone or together: the one-line sources.list and
# sources.list.d/*.list, and the deb822 sources.list.d/*.sources. Each line comes once and keeps
# the key its entry is signed with (Signed-By, signed-by=); a key written inline is left to the
# keys apt trusts anyway.
calquo_deb_src_lines() {
    local etc=$1 codename=$2 file
    {
        for file in "$etc/sources.list" "$etc"/sources.list.d/*.list; do
            [ -f "$file" ] || continue
            # deb [option=value ...] URI SUITE COMPONENT...
            awk '{ sub(/#.*/, "") }
                $1 == "deb" {
                    line = $0
                    sub(/^[ \t]*deb[ \t]+/, "", line)
                    signed = ""
                    if (match(line, /^\[[^]]*\]/)) {
                        options = substr(line, 2, RLENGTH - 2)
                        line = substr(line, RLENGTH + 1)
                        n = split(options, option, /[ \t]+/)
                        for (i = 1; i <= n; i++)
                            if (option[i] ~ /^signed-by=/) signed = substr(option[i], 11)
                    }
                    gsub(/^[ \t]+|[ \t]+$/, "", line)
                    n = split(line, word, /[ \t]+/)
                    components = word[3]
                    for (i = 4; i <= n; i++) components = components " " word[i]
                    if (n >= 3) print signed "|" word[1] "|" word[2] "|" components
                }' "$file"
        done
        for file in "$etc"/sources.list.d/*.sources; do
            [ -f "$file" ] || continue
            # Stanzas of Field: value lines, a line starting with a blank continuing the last
            # field; URIs and Suites may hold several values each.
            awk 'function flush(   u, s, nu, ns, uri, suite) {
                    if (types ~ /(^| )deb( |$)/ && tolower(enabled) != "no") {
                        nu = split(uris, uri, / +/)
                        ns = split(suites, suite, / +/)
                        for (u = 1; u <= nu; u++)
                            for (s = 1; s <= ns; s++)
                                print signed "|" uri[u] "|" suite[s] "|" components
                    }
                    types = uris = suites = components = signed = enabled = field = ""
                }
                /^#/ { next }
                /^[ \t]*$/ { flush(); next }
                /^[ \t]/ { if (field == "signed-by") signed = ""; next }
                {
                    field = tolower(substr($0, 1, index($0, ":") - 1))
                    value = substr($0, index($0, ":") + 1)
                    gsub(/^[ \t]+|[ \t]+$/, "", value)
                    gsub(/[ \t]+/, " ", value)
                    if (field == "types") types = value
                    else if (field == "uris") uris = value
                    else if (field == "suites") suites = value
                    else if (field == "components") components = value
                    else if (field == "signed-by") signed = value
                    else if (field == "enabled") enabled = value
                }
                END { flush() }' "$file"
        done
    } | awk -F'|' -v release="$codename" '
        $3 == release || $3 == release "-updates" {
            uri = $2
            sub(/\/+$/, "", uri)
            line = "deb-src " ($1 == "" ? "" : "[signed-by=" $1 "] ") uri " " $3 " " $4
            if (!seen[line]++) print line
        }'
}
