#!/usr/bin/env bash
# Sets up, builds, installs both plug-ins for this user and starts the standalone instrument.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh -DTAROVIN_BUILD_BENCH=OFF

for edition in TarovinInstrument TarovinMidi; do
    artefacts="build/${edition}_artefacts/Release"
    mkdir -p ~/.lv2 ~/.vst3
    for bundle in "$artefacts"/LV2/*.lv2; do
        rm -rf ~/.lv2/"$(basename "$bundle")" && cp -r "$bundle" ~/.lv2/
    done
    for bundle in "$artefacts"/VST3/*.vst3; do
        rm -rf ~/.vst3/"$(basename "$bundle")" && cp -r "$bundle" ~/.vst3/
    done
done
echo "Installed Tarovin Instrument and Tarovin into ~/.lv2 and ~/.vst3"

exec "build/TarovinInstrument_artefacts/Release/Standalone/Tarovin Instrument"
