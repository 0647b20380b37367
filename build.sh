#!/usr/bin/env bash
# Builds the VST3, VST2 and CLAP plug-ins (Release) and installs them for the current user.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

build_dir=build
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEK_BUILD_TESTS=OFF -DVEK_BUILD_BENCH=ON
cmake --build "$build_dir" --parallel "$(nproc)"

artefacts="$build_dir/plugin/VekVorn_artefacts/Release"
mkdir -p ~/.vst3 ~/.vst ~/.clap
rm -rf ~/.vst3/VEK-Vorn.vst3
cp -r "$artefacts/VST3/VEK-Vorn.vst3" ~/.vst3/
cp "$artefacts/VST/VEK-Vorn.so" ~/.vst/
if [ -f "$artefacts/CLAP/VEK-Vorn.clap" ]; then
    cp "$artefacts/CLAP/VEK-Vorn.clap" ~/.clap/
fi
echo "Installed VEK-Vorn into ~/.vst3, ~/.vst and ~/.clap"
