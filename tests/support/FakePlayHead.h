#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** A host transport for tests. Every field can be left out, as real hosts do. */
class FakePlayHead : public juce::AudioPlayHead
{
public:
    std::optional<double> bpm = 120.0;
    std::optional<double> ppqPosition = 0.0;
    std::optional<int64_t> timeInSamples;
    std::optional<juce::AudioPlayHead::TimeSignature> timeSignature = juce::AudioPlayHead::TimeSignature { 4, 4 };
    bool playing = false;
    bool looping = false;
    bool positionAvailable = true; // false: the host answers with no position at all

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! positionAvailable)
            return {};

        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        if (ppqPosition)
            info.setPpqPosition (*ppqPosition);
        if (timeInSamples)
            info.setTimeInSamples (*timeInSamples);
        if (timeSignature)
            info.setTimeSignature (*timeSignature);
        info.setIsPlaying (playing);
        info.setIsLooping (looping);
        return info;
    }

    /** Moves the position on by one block, as a playing host does between calls. */
    void advance (int numSamples, double sampleRate)
    {
        if (playing && ppqPosition && bpm)
            *ppqPosition += numSamples / sampleRate * (*bpm / 60.0);
        if (timeInSamples)
            *timeInSamples += numSamples;
    }
};
