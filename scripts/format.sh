#!/usr/bin/env bash
# Formats every tracked C++ file in place with clang-format 14.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
git ls-files '*.cpp' '*.h' | xargs -r "$format" -i
