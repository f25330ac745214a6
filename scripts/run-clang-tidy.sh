#!/usr/bin/env bash
# Runs clang-tidy 19, with the checked-in .clang-tidy, over every .cpp of weft/, context/ and
# src/ that a build compiles, in parallel. The files come from the build's compile database,
# so a file added later is checked as soon as it is built, and generated sources (in the build
# folder) are not. Fails on any finding.
#
# Usage: scripts/run-clang-tidy.sh [build folder, default build/dev]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/dev}
jobs=${TOVRA_JOBS:-$(nproc)}
database="${build}/compile_commands.json"
if [ ! -f "${database}" ]; then
  echo "clang-tidy: ${database} is missing; configure that build first" >&2
  exit 1
fi

root=$(pwd -P)
log=$(mktemp)
trap 'rm -f "${log}"' EXIT

# run-clang-tidy takes regular expressions of the files to check, matched against the
# database's absolute paths.
status=0
run-clang-tidy-19 -p "${build}" -j "${jobs}" -quiet -warnings-as-errors='*' \
  "^${root}/(weft|context|src)/.*\\.cpp\$" >"${log}" 2>&1 || status=$?
# Keep the report to the findings; run-clang-tidy echoes every command line it runs.
grep -vE '^(clang-tidy-19 |\[[0-9]+/[0-9]+\]|[0-9]+ warnings? generated\.|Suppressed [0-9]+ warnings|Use -header-filter|Running clang-tidy)' \
  "${log}" || true
checked=$(grep -cE '^\[[0-9]+/[0-9]+\]' "${log}" || true)
if [ "${status}" -ne 0 ]; then
  echo "clang-tidy: findings in the files above (${checked} files checked)" >&2
  exit 1
fi
echo "clang-tidy: ${checked} files, no findings"
