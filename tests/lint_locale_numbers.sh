#!/usr/bin/env bash
# Fails when code that writes files or speaks to the analyser uses a number
# conversion that follows the process locale.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
files=$(ls data/*.cpp data/*.h device/*.cpp device/*.h tools/*.cpp tools/*.h 2>/dev/null)
pattern='(\b(printf|fprintf|sprintf|snprintf|vsnprintf|vsprintf|strtod|strtof|strtold|atof)[[:space:]]*\(|std::sto[fd]\b|std::stold\b|std::to_string\b)'
hits=$(grep -nE "$pattern" $files | grep -v 'locale-safe:' || true)
if [ -n "$hits" ]; then
  echo "locale-dependent number conversions (use data/numfmt.h or std::to_chars/from_chars):"
  echo "$hits"
  exit 1
fi
echo "clean: $(echo "$files" | wc -w) files"
