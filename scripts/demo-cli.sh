#!/usr/bin/env bash
# The command-line demo without hardware: installs what is missing, builds the native
# tools and runs one complete simulated measurement pair (receiver stream ->
# capture -> stored SERIA and MOD runs -> PDF, PNG, SVG and CSV reports and
# the comparison report), then lists what it wrote.
#
#   scripts/demo-cli.sh [FOLDER]     (default: build/demo-cli; JOBS=n limits the build)
#
# FOLDER/velTRACK_Rava_EXE holds the database (the data folder velTRACK.exe
# uses with LOCALAPPDATA=FOLDER), FOLDER/Raporty the reports. Running it
# again into the same folder adds another pair of runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "${JOBS:-$(nproc)}" --target veltrack-cli gnss-sim veltrack-publish
OUT=${1:-build/demo-cli}
./build/native/bin/veltrack-cli demo --out "$OUT"
echo
echo "Pliki w $OUT:"
find "$OUT" -type f -printf '%10s  %p\n' | sort -k2
