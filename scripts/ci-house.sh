#!/usr/bin/env bash
# CI stage: the house kept. Every C++ file of the tree in the house format (clang-format-14
# with .clang-format; `clang-format-14 -i FILE...` fixes a finding), every shell file of
# scripts/, cmake/, .ci/ and tests/ clean under shellcheck, and the scripts' own checks
# (tests/shell/). Installs clang-format-14 and shellcheck if missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
install_packages clang-format-14 shellcheck git
status=0

if git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror; then
  echo "ci-house: every C++ file in the house format"
else
  echo "ci-house: C++ files out of the house format (above)"
  status=1
fi

mapfile -t shell_files < <(git ls-files 'scripts/*.sh' 'cmake/*.sh' '.ci/run' 'tests/*.sh')
if shellcheck -x "${shell_files[@]}"; then
  echo "ci-house: ${#shell_files[@]} shell files clean under shellcheck"
else
  echo "ci-house: shellcheck findings (above)"
  status=1
fi

for check in tests/shell/*.sh; do
  if output=$("$check" 2>&1); then
    echo "ci-house: $check passed"
  else
    echo "$output"; echo "ci-house: $check failed"
    status=1
  fi
done
exit $status
