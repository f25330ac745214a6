#!/usr/bin/env bash
# The whole check, as CI runs it: the format check, the asan build with clang-tidy over its
# sources and every test label (the end-to-end tests included), the release build with a short
# run of every benchmark, and the fuzz build with a short run of every fuzzer. Exits non-zero
# when any step fails; later steps still run, so one report shows every failure.
set -uo pipefail
cd "$(dirname "$0")/.."

jobs=${TOVRA_JOBS:-$(nproc)}
fuzz_seconds=${TOVRA_FUZZ_SECONDS:-20}
failed=()

step() {
  local name=$1
  shift
  echo "=== ${name}"
  local started=$SECONDS
  if "$@"; then
    echo "=== ${name}: ok ($((SECONDS - started)) s)"
  else
    echo "=== ${name}: FAILED ($((SECONDS - started)) s)"
    failed+=("${name}")
    return 1
  fi
}

if [ "$(id -u)" -eq 0 ]; then
  step "install dependencies" ./scripts/install-deps.sh || exit 1
else
  echo "test: not root, so the dependencies are not installed (scripts/install-deps.sh needs root)"
fi

run_benchmarks() {
  local list=build/release/tovra-benchmarks.txt status=0 program
  while IFS= read -r program; do
    [ -n "${program}" ] || continue
    echo "--- ${program##*/}"
    "${program}" --benchmark_min_time=0.05 || status=1
  done <"${list}"
  python3 bench/e2e/run_e2e_bench.py build/release --json build/release/e2e/bench.json ||
    status=1
  return "${status}"
}

run_fuzzers() {
  local list=build/fuzz/tovra-fuzzers.txt status=0 program name source extra dict
  local work=build/fuzz/runs
  rm -rf "${work}"
  while IFS= read -r program; do
    [ -n "${program}" ] || continue
    name=${program##*/}
    # The fuzzer's source folder (fuzz/<dir>) may hold a seed corpus and a dictionary.
    source=${program#"$(pwd)/build/fuzz/"}
    source=${source%/*}
    extra=()
    for dict in "${source}"/*.dict; do
      [ -f "${dict}" ] && extra+=("-dict=${dict}")
    done
    mkdir -p "${work}/${name}/corpus" "${work}/${name}/artifacts"
    [ -d "${source}/corpus" ] && cp -r "${source}/corpus/." "${work}/${name}/corpus/"
    echo "--- ${name} (${fuzz_seconds} s)"
    if "${program}" -max_total_time="${fuzz_seconds}" -print_final_stats=1 "${extra[@]}" \
      -artifact_prefix="${work}/${name}/artifacts/" "${work}/${name}/corpus" \
      >"${work}/${name}/log" 2>&1; then
      grep -E '^stat::number_of_executed_units' "${work}/${name}/log" || true
    else
      status=1
      tail -n 60 "${work}/${name}/log"
    fi
  done <"${list}"
  return "${status}"
}

step "format" ./scripts/check-format.sh

if step "asan: configure" cmake --preset asan &&
  step "asan: build" cmake --build --preset asan -j"${jobs}"; then
  step "clang-tidy" ./scripts/run-clang-tidy.sh build/asan
  step "asan: tests" ctest --preset asan --output-on-failure
fi

if step "release: configure" cmake --preset release &&
  step "release: build" cmake --build --preset release -j"${jobs}"; then
  step "release: benchmarks" run_benchmarks
fi

if step "fuzz: configure" cmake --preset fuzz &&
  step "fuzz: build" cmake --build --preset fuzz -j"${jobs}"; then
  step "fuzz: run" run_fuzzers
fi

if [ "${#failed[@]}" -ne 0 ]; then
  printf 'test: failed: %s\n' "${failed[@]}"
  exit 1
fi
echo "test: everything passed"
