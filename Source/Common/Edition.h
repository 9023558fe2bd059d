#pragma once

// Which of the two plug-ins this build is. Set by the build for each edition.
#ifndef TAROVIN_INSTRUMENT
# error "TAROVIN_INSTRUMENT must be defined to 1 (instrument) or 0 (MIDI effect)"
#endif

#ifndef TAROVIN_VERSION
# error "TAROVIN_VERSION must be defined by the build"
#endif

namespace edition
{
constexpr bool isInstrument = TAROVIN_INSTRUMENT != 0;
constexpr const char* productName = isInstrument ? "Tarovin Instrument" : "Tarovin";
constexpr const char* version = TAROVIN_VERSION;
constexpr double tailSeconds = isInstrument ? 2.5 : 0.0;
} // namespace edition
