#!/bin/sh
# The README's program (Examples/UsingKest) as the README shows it: first its code blocks
# are checked to stand in the program's files as shown; then it is built as a program of
# one's own does, as its own top-level project that adds this source folder, with
# GoogleTest not to be found (Kest's libraries need none of the tests' packages); then it
# runs offscreen to its end twice, from a fresh database: the first run makes the file and
# saves the grid's layout when its form closes, the second opens both.
#   BuildAndRun.sh <Kest source folder> <build folder> <build type> [cmake options...]
set -eu
Source=$1
Build=$2
Type=$3
shift 3

cmake -DSource="$Source" -P "$Source/tests/UsingKest/CheckReadmeCode.cmake"
cmake -S "$Source/Examples/UsingKest" -B "$Build" -DCMAKE_BUILD_TYPE="$Type" \
    -DKEST_DIR="$Source" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON --no-warn-unused-cli "$@"
cmake --build "$Build" --parallel "${KEST_JOBS:-$(nproc 2>/dev/null || echo 2)}"
rm -f "$Build/fleet.sqlite" "$Build/fleet.sqlite.layout"
QT_QPA_PLATFORM=offscreen "$Build/fleet" --check
test -s "$Build/fleet.sqlite.layout" || { echo "fleet saved no layout" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen "$Build/fleet" --check
echo "fleet ran and ended twice"
