#!/usr/bin/env bash
# Checks every shell script of the project with shellcheck, following the files they source:
# the scripts, the tests, the fuzzing scripts and CI's own. Fails on any finding.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
command -v shellcheck >/dev/null || { echo "shellcheck: not installed (apt-get install shellcheck)" >&2; exit 1; }
shellcheck -x --source-path=SCRIPTDIR --source-path=. .ci/run scripts/*.sh tests/*.sh fuzz/*.sh
echo "shellcheck: every script is clean"
