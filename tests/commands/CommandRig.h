#pragma once

#include "FakePageView.h"
#include "Editor/PluginEditor.h"
#include "Common/StateJson.h"

#include <gtest/gtest.h>

/** A processor of this build's edition and an editor whose page view is the fake. */
struct CommandRig
{
    CommandRig()
    {
        editor = std::make_unique<TarovinEditor> (proc,
                                                  [this] (const webview::Options& o)
                                                  {
                                                      auto fake = std::make_unique<FakePageView> (o);
                                                      page = fake.get();
                                                      return fake;
                                                  });
    }

    /** The page sends one command, written as JSON text, parsed as the page bridge parses it. */
    void command (const char* json) { page->deliver ("fromUi", statejson::parse (json)); }
    void command (const juce::var& message) { page->deliver ("fromUi", message); }

    void ready()
    {
        command (R"({"type":"ready"})");
        page->emitted.clear();
    }

    /** The "toUi" messages sent since the last clear, of one type. */
    std::vector<juce::var> sent (const juce::String& type) const
    {
        std::vector<juce::var> found;
        for (const auto& [id, value] : page->emitted)
            if (id == "toUi" && value["type"].toString() == type)
                found.push_back (value);
        return found;
    }

    juce::StringArray types() const { return page->toUiTypes(); }

    TarovinProcessor proc;
    FakePageView* page = nullptr;
    std::unique_ptr<TarovinEditor> editor;
};

inline juce::StringArray keysOf (const juce::var& v)
{
    juce::StringArray keys;
    if (auto* o = v.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.add (p.name.toString());
    return keys;
}

inline juce::String stateText (TarovinProcessor& proc)
{
    juce::MemoryBlock block;
    proc.getStateInformation (block);
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()));
}
