// What one call of the editor's timer costs: building "tick" and, when the captured
// chords changed, "capture" with all 256 records. The page view either drops each
// message or turns it into the delivery script the real web view sends, so the
// figures show the message building alone and with the JSON text the page gets.

#include "Editor/PluginEditor.h"
#include "WebView/JsonLiteral.h"

#include <benchmark/benchmark.h>

namespace
{
class BenchPageView : public webview::PageView
{
public:
    explicit BenchPageView (bool buildScript)
        : script (buildScript)
    {
        component.setVisible (true);
    }

    juce::Component& getComponent() override { return component; }
    void goToURL (const juce::String&) override {}
    void emitEventIfBrowserIsVisible (const juce::Identifier& eventId, const juce::var& value) override
    {
        if (script)
            bytes += webview::makeDeliveryScript (eventId.toString(), value).size();
        ++messages;
    }

    juce::Component component;
    bool script;
    size_t bytes = 0, messages = 0;
};

/** A full capture whose generation is new, as if a capture had just grown or ended. */
void fillCapture (CaptureBuffer& b, int generation)
{
    b.beginWrite();
    b.setRelaxed (b.generation, generation);
    b.setRelaxed (b.count, CaptureBuffer::capacity);
    b.setRelaxed (b.done, 0);
    for (int i = 0; i < CaptureBuffer::capacity; ++i)
    {
        auto& e = b.events[(size_t) i];
        e.tick.store (60.0 * i, std::memory_order_relaxed);
        // A four-note chord per record, both words in use.
        e.low.store ((1ull << (i % 48)) | (1ull << (i % 48 + 4)) | (1ull << (i % 48 + 7)), std::memory_order_relaxed);
        e.high.store (1ull << (i % 60), std::memory_order_relaxed);
    }
    b.endWrite();
}

struct Rig
{
    explicit Rig (bool buildScript)
    {
        editor = std::make_unique<TarovinEditor> (proc,
                                                  [this, buildScript] (const webview::Options&)
                                                  {
                                                      auto view = std::make_unique<BenchPageView> (buildScript);
                                                      page = view.get();
                                                      return view;
                                                  });
        auto* ready = new juce::DynamicObject();
        ready->setProperty ("type", "ready");
        editor->handleUi (juce::var (ready));
        // A realistic status: a chord held, the pattern running.
        proc.chordNotes[0].store ((1ull << 48) | (1ull << 52) | (1ull << 55));
        proc.running.store (1);
        proc.position.store (1234.5);
    }

    TarovinProcessor proc;
    BenchPageView* page = nullptr;
    std::unique_ptr<TarovinEditor> editor;
};

void timerWithFullCapture (benchmark::State& state)
{
    const bool script = state.range (0) != 0;
    const bool newCapture = state.range (1) != 0;
    Rig rig (script);
    fillCapture (rig.proc.capture, 1);
    rig.editor->timerCallback();

    int generation = 1;
    for (auto _ : state)
    {
        if (newCapture)
        {
            state.PauseTiming();
            fillCapture (rig.proc.capture, ++generation);
            state.ResumeTiming();
        }
        rig.editor->timerCallback();
    }
    state.counters["messages/call"] =
        benchmark::Counter ((double) rig.page->messages / (double) (state.iterations() + 1));
    if (script)
        state.counters["bytes/call"] =
            benchmark::Counter ((double) rig.page->bytes / (double) (state.iterations() + 1));
    state.SetLabel (juce::String (edition::isInstrument ? "instrument" : "MIDI effect").toStdString());
}
} // namespace

// Args: {delivery script built, capture changed on every call}.
BENCHMARK (timerWithFullCapture)
    ->ArgNames ({ "script", "newCapture" })
    ->Args ({ 0, 0 })
    ->Args ({ 0, 1 })
    ->Args ({ 1, 0 })
    ->Args ({ 1, 1 })
    ->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
