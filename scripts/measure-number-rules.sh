#!/usr/bin/env bash
# Measures the number fields' rules (Common/NumberFieldRules.*) on numbers as
# every ICU locale writes them and as people paste them; see
# scripts/number-rules/measure.cpp. Not part of the tests or CI.
#
#   bash scripts/measure-number-rules.sh          # the rules of the work tree
#   bash scripts/measure-number-rules.sh a402bc7  # the rules of a commit
#
# Needs libicu-dev and the wxWidgets development files (scripts/install-deps.sh
# installs the latter; apt-get install libicu-dev for the former).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
revision="${1:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for file in NumberFieldRules.h NumberFieldRules.cpp NumericHelpers.h NumericHelpers.cpp CWorld.h; do
  if [[ -n "$revision" ]]; then
    git -C "$here" show "$revision:Common/$file" > "$work/$file"
  else
    cp "$here/Common/$file" "$work/$file"
  fi
done
g++ -std=c++17 -O1 -I"$work" $(wx-config --cxxflags base) \
  "$here/scripts/number-rules/measure.cpp" "$work/NumberFieldRules.cpp" "$work/NumericHelpers.cpp" \
  -o "$work/measure" $(wx-config --libs base) $(pkg-config --libs icu-uc icu-i18n)
"$work/measure"
