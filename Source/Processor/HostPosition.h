#pragma once

namespace juce
{
class String;
}

/** Which timeline position a host hands a plug-in that reports latency, and what the
    block's output and input positions are from it.

    A latent plug-in is fed its input early by its latency and has its output moved back
    by as much. Hosts differ in the position they hand each block: the position of the
    input fed in, or the position where the block's output will land. The block renders
    the notes of its output position; the side-chain listener hears its input position. */
namespace hostposition
{
enum class Convention
{
    /** The position of the input fed with the block: the host runs it ahead of what it
        plays by the latency, so the output position is the latency earlier. The
        processor was first made for hosts that do this. */
    inputPosition,

    /** Where the block's output lands once the host has compensated the latency; the
        input fed with it is the latency later. Ardour does this, in LV2 and VST3 alike
        (measured with its headless tools). */
    outputPosition
};

/** A block's two positions in quarter notes. */
struct BlockPosition
{
    double output = 0.0;
    double input = 0.0;
};

/** The block's output and input positions from the host's, with the latency in quarter
    notes (reported samples / sample rate × tempo / 60). */
constexpr BlockPosition positionOfBlock (Convention convention, double hostQuarters, double latencyQuarters) noexcept
{
    return convention == Convention::inputPosition ? BlockPosition { hostQuarters - latencyQuarters, hostQuarters }
                                                   : BlockPosition { hostQuarters, hostQuarters + latencyQuarters };
}

/** The convention of a host, from JUCE's own name for it and the path of its executable
    (Ardour's headless tools, luasession among them, live in Ardour's own folder). */
Convention conventionOf (bool isArdour, const juce::String& hostPath);

/** The convention of the host this plug-in runs in. Reads the host's path: call it
    off the audio thread. */
Convention conventionOfThisHost();
} // namespace hostposition
