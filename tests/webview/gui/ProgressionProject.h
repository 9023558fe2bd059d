#pragma once

#include "Processor/PluginProcessor.h"

/** Restores a project whose page plays a typed progression (Am F C G): the processor then
    plays the page's own notes as they are, and the roll draws exactly those. */
inline void restoreProgressionProject (TarovinProcessor& proc)
{
    juce::DynamicObject::Ptr s = new juce::DynamicObject();
    s->setProperty ("src", "prog");
    s->setProperty ("prog", juce::Array<juce::var> { "Am", "F", "C", "G" });
    juce::DynamicObject::Ptr ui = new juce::DynamicObject();
    ui->setProperty ("v", 1);
    ui->setProperty ("s", juce::var (s.get()));
    juce::DynamicObject::Ptr sync = new juce::DynamicObject();
    sync->setProperty ("ui", juce::JSON::toString (juce::var (ui.get()), true));
    juce::DynamicObject::Ptr state = new juce::DynamicObject();
    state->setProperty ("sync", juce::JSON::toString (juce::var (sync.get()), true));
    const auto text = juce::JSON::toString (juce::var (state.get()), true);
    proc.setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8() + 1);
}
