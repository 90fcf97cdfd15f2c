#!/usr/bin/env bash
# CI stage: the house kept. Every C++ file of the tree in the house format (clang-format-14
# with .clang-format; `clang-format-14 -i FILE...` fixes a finding), every shell file of
# scripts/, cmake/, .ci/ and tests/ clean under shellcheck, the JavaScript (the page's, its
# library files', the web checks') clean under ESLint (eslint.config.mjs; ESLint as
# package-lock.json pins it), both sides of the page's bridge in its list (web/bridge.mjs),
# and the scripts' own checks (tests/shell/). Installs clang-format-14, shellcheck and npm
# if missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
packages=(clang-format-14 shellcheck git)
if ! command -v npm >/dev/null; then packages+=(npm); fi   # a node of another source may bring its own
install_packages "${packages[@]}"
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

# ESLint as package-lock.json pins it, installed again only when the lock changes (npm's own
# cache under ~/.npm serves a new install).
if ! cmp -s package-lock.json node_modules/.velk-package-lock.json; then
  npm ci --no-audit --no-fund --silent --prefer-offline
  cp package-lock.json node_modules/.velk-package-lock.json
fi
mapfile -t js_files < <(git ls-files 'web/page/*.js' 'web/js/*.js' 'web/*.mjs' 'tests/web/*.mjs' eslint.config.mjs)
if node_modules/.bin/eslint --max-warnings 0 "${js_files[@]}"; then
  echo "ci-house: ${#js_files[@]} JavaScript files clean under ESLint"
else
  echo "ci-house: ESLint findings (above)"
  status=1
fi
if node web/bridge.mjs check; then
  echo "ci-house: the page's bridge list and both its sides agree"
else
  echo "ci-house: the page's bridge and its list differ (above)"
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
