#!/usr/bin/env bash
# Fails when any C++ file of the tree differs from what clang-format makes of it with the
# checked-in .clang-format. Every file is found afresh, so new files are checked too. Prints
# each offending file with clang-format's first complaints; `clang-format-19 -i FILE` fixes it.
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format-19}
jobs=${TOVRA_JOBS:-$(nproc)}

mapfile -d '' files < <(find weft context src tests bench fuzz -type f \
  \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.cc' \) -print0 | sort -z)
if [ "${#files[@]}" -eq 0 ]; then
  echo "format: no C++ files found" >&2
  exit 1
fi

if printf '%s\0' "${files[@]}" |
  xargs -0 -n 16 -P "${jobs}" "${clang_format}" --dry-run -Werror --ferror-limit=3; then
  echo "format: ${#files[@]} files, all formatted"
else
  echo "format: the files above are not formatted; run ${clang_format} -i on them" >&2
  exit 1
fi
