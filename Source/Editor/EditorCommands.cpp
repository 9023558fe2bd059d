#include "SaveAndDrag.h"
#include "PluginEditor.h"
#include "Stores/Loved.h"
#include "Stores/SettingsFiles.h"
#include "Common/SizeLimits.h"
#include "Common/SyncClamp.h"

// The page's commands, each a "fromUi" object whose "type" names it. Types are
// compared exactly, letter case included; an unknown or missing type does nothing.
// A missing field takes its default and a field of another kind converts, clamped
// first so that no page value can reach an undefined conversion.

namespace
{
using syncclamp::property;

juce::String textField (const juce::var& message, const char* name, const juce::String& fallback = {})
{
    return property (message, name, fallback).toString();
}

/** An integer field: a fraction is cut toward zero before any test on it. */
int32_t intField (const juce::var& message, const char* name, int32_t fallback)
{
    return syncclamp::toInt32 (property (message, name, fallback), fallback);
}

int onOff (const juce::var& message, const char* name, int32_t fallback)
{
    return intField (message, name, fallback) > 0 ? 1 : 0;
}

juce::DynamicObject* textMessage (const juce::String& text)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("text", text);
    return o;
}
} // namespace

void TarovinEditor::handleUi (const juce::var& message)
{
    using Command = void (*) (TarovinEditor&, const juce::var&);
    struct Entry
    {
        const char* type;
        Command run;
    };

    // In the order the types are tested; the first match wins.
    static const Entry commands[] = {
        { "ready",
          [] (TarovinEditor& e, const juce::var&)
          {
              e.pageReady = true;
              e.lastCaptureKey = -1; // a freshly booted page gets the current capture again
              e.sendInit();
          } },
        { "sync",
          [] (TarovinEditor& e, const juce::var& m)
          {
              if (! e.proc.applySync (property (m, "data", {})))
                  e.sendTooLarge();
          } },
        { "audition",
          [] (TarovinEditor& e, const juce::var& m)
          { e.proc.auditionOn.exchange (syncclamp::toBool (property (m, "on", false)) ? 1 : 0); } },
        { "clearChord", [] (TarovinEditor& e, const juce::var&) { e.proc.clearChordRequest.exchange (1); } },
        { "stop",
          [] (TarovinEditor& e, const juce::var&)
          {
              // In this order: the audio thread must not see the stop while audition or
              // the page chord would start the pattern again.
              e.proc.auditionOn.exchange (0);
              e.proc.uiChord[0].exchange (0);
              e.proc.uiChord[1].exchange (0);
              e.proc.stopRequest.exchange (1);
          } },
        { "sound",
          [] (TarovinEditor& e, const juce::var& m)
          { e.proc.sound.exchange (syncclamp::toInt (property (m, "value", 0), 0, 4, 0)); } },
        { "volume",
          [] (TarovinEditor& e, const juce::var& m)
          { e.proc.volume.exchange (syncclamp::toFloat (property (m, "value", 0.8), 0.0f, 1.5f, 0.8f)); } },
        { "listen",
          [] (TarovinEditor& e, const juce::var& m)
          {
#if TAROVIN_INSTRUMENT
              e.proc.setListen (onOff (m, "value", 1));
#else
              // Nothing listens in the MIDI effect: the flag only travels in the state,
              // and no latency is reported.
              e.proc.listen.exchange (onOff (m, "value", 1));
#endif
          } },
        { "everyBeat",
          [] (TarovinEditor& e, const juce::var& m) { e.proc.everyBeat.exchange (onOff (m, "value", 0)); } },
        { "scFix", [] (TarovinEditor& e, const juce::var& m) { e.proc.setScFix (textField (m, "value")); } },
        { "scSpot", [] (TarovinEditor& e, const juce::var& m) { e.proc.setSpotFix (textField (m, "value")); } },
        { "scHeardClear",
          [] (TarovinEditor& e, const juce::var&)
          {
              for (auto& entry : e.proc.heard)
                  entry.store (-1);
              // The next tick carries the emptied timeline.
              e.proc.heardChangeCount.fetch_add (1);
          } },
        { "lastSettings",
          [] (TarovinEditor& e, const juce::var& m)
          {
              const auto result = settings::writeLastSettings (textField (m, "json"));
              if (result == settings::WriteResult::failed && ! e.lastSettingsFailing)
                  e.send ("toast", textMessage (settings::lastSettingsFailedText));
              if (result != settings::WriteResult::refused)
                  e.lastSettingsFailing = result == settings::WriteResult::failed;
          } },
        { "lovedSave",
          [] (TarovinEditor& e, const juce::var& m)
          {
              // A damaged MIDI text saves nothing rather than a cut-off file.
              const auto midi = saving::decodeBase64 (textField (m, "b64"));
              if (! midi.has_value()
                  || ! loved::save (
                      loved::folder(), textField (m, "id"), textField (m, "name"), textField (m, "json"), *midi))
                  e.send ("toast", textMessage ("Couldn't save to the Loved folder."));
          } },
        { "lovedRemove",
          [] (TarovinEditor& e, const juce::var& m)
          {
              // A removal that fails is not reported: the fresh list shows what is there.
              loved::remove (loved::folder(), textField (m, "id"));
              e.sendLoved();
          } },
        { "lovedList", [] (TarovinEditor& e, const juce::var&) { e.sendLoved(); } },
        { "lovedOpen", [] (TarovinEditor&, const juce::var&) { loved::openFolder (loved::folder()); } },
        { "savePresets",
          [] (TarovinEditor& e, const juce::var& m)
          {
              // The old file stays whole; the user must know the new presets are not in it.
              if (settings::writePresets (textField (m, "json", "[]")) == settings::WriteResult::failed)
                  e.send ("toast", textMessage (settings::presetsFailedText));
          } },
        { "uiChord",
          [] (TarovinEditor& e, const juce::var& m)
          {
              const auto notes = property (m, "notes", {});
              e.proc.setUiChord (notes.isArray() ? *notes.getArray() : juce::Array<juce::var>());
          } },
        { "size",
          [] (TarovinEditor& e, const juce::var& m)
          {
              const auto w = juce::jlimit (minWidth, maxWidth, intField (m, "w", 1240));
              const auto h = juce::jlimit (minHeight, maxHeight, intField (m, "h", 800));
              if (w != e.getWidth() || h != e.getHeight())
                  e.setSize (w, h); // keeps the position; resized() stores the size in the processor

              auto* answer = new juce::DynamicObject();
              answer->setProperty ("w", e.getWidth());
              answer->setProperty ("h", e.getHeight());
              e.send ("resized", answer);
          } },
        { "drag", [] (TarovinEditor& e, const juce::var& m) { e.dragOut (m); } },
        { "saveMidi", [] (TarovinEditor& e, const juce::var& m) { e.saveMidi (m); } },
        { "saveMany", [] (TarovinEditor& e, const juce::var& m) { e.saveMany (m); } },
    };

    const auto type = property (message, "type", {}).toString();
    if (type.isEmpty())
        return;

    for (const auto& command : commands)
    {
        if (type == command.type)
        {
            command.run (*this, message);
            return;
        }
    }
}

void TarovinEditor::sendTooLarge() { send ("toast", textMessage (sizelimits::tooLargeText)); }

void TarovinEditor::sendLoved()
{
    auto* answer = new juce::DynamicObject();
    answer->setProperty ("items", loved::list (loved::folder(), loved::listLimit));
    send ("loved", answer);
}
