#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format 14 makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
bad=$(git ls-files '*.cpp' '*.h' | xargs -r "$format" --dry-run 2>&1 | grep -c "warning:" || true)
if [ "$bad" != "0" ]; then
    git ls-files '*.cpp' '*.h' | xargs -r "$format" --dry-run 2>&1 | grep "warning:" | cut -d: -f1 | sort -u
    echo "clang-format: the files above need formatting (scripts/format.sh)"
    exit 1
fi
echo "clang-format: clean"
