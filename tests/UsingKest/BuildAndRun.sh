#!/bin/sh
# Builds the README's program (Examples/UsingKest) as a program of one's own does, as its
# own top-level project that adds this source folder, with GoogleTest not to be found
# (Kest's libraries need none of the tests' packages); then runs it offscreen to its end:
#   BuildAndRun.sh <Kest source folder> <build folder> <build type> [cmake options...]
set -eu
Source=$1
Build=$2
Type=$3
shift 3

cmake -S "$Source/Examples/UsingKest" -B "$Build" -DCMAKE_BUILD_TYPE="$Type" \
    -DKEST_DIR="$Source" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON --no-warn-unused-cli "$@"
cmake --build "$Build" --parallel "${KEST_JOBS:-$(nproc 2>/dev/null || echo 2)}"
QT_QPA_PLATFORM=offscreen "$Build/fleet" --check
echo "fleet ran and ended"
