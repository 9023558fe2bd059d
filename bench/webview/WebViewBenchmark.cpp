// Figures for the web view, in a private Xvfb server: how long the editor takes from
// construction to the page's "ready", and the round trip of one event (native -> page
// -> native), twice: on a minimal echo page (the bridge alone: 1 KB and 10 MB each way),
// and through the editor's real page, booted and receiving its "tick" messages, where
// the payload comes in as a "toUi" message and the answer goes back as the page's "sync"
// into the editor's own handler, which publishes it to the processor (timed too). The
// editor keeps no "sync" past 4 MiB, so the real page's rows are 1 KB each way, 2 MiB
// each way (about the largest "sync" the page makes) and 10 MB in with a 1 KB answer.
//
//   bench/webview/tarovin_webview_bench
//
// Goals on a development machine: "ready" within 1 s, a 1 KB round trip under 5 ms.
// Run with: cmake --build build --target run_webview_bench

#include "EditorWindowRig.h"
#include "GuiSupport.h"
#include "XvfbSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace
{
constexpr const char* echoPage = R"HTML(<!doctype html><html><head><meta charset="utf-8"></head><body>
<p>echo</p><script>
const b = window.__JUCE__.backend;
b.addEventListener('echo', v => b.emitEvent('echoed', v));
b.emitEvent('ready', {});
</script></body></html>)HTML";

/** A web view on a page that sends every "echo" straight back as "echoed". */
struct EchoView
{
    EchoView()
    {
        auto options = webview::Options {}
                           .withNativeIntegrationEnabled()
                           .withKeepPageLoadedWhenBrowserIsHidden()
                           .withResourceProvider (
                               [] (const juce::String& path) -> std::optional<webview::Resource>
                               {
                                   if (path != "/")
                                       return std::nullopt;
                                   webview::Resource r;
                                   r.data.resize (std::strlen (echoPage));
                                   std::memcpy (r.data.data(), echoPage, r.data.size());
                                   r.mimeType = "text/html";
                                   return r;
                               })
                           .withEventListener ("ready", [this] (const juce::var&) { ready = true; })
                           .withEventListener ("echoed", [this] (const juce::var&) { ++echoes; });
        browser = std::make_unique<webview::WebBrowserComponent> (options);
        window = std::make_unique<juce::DocumentWindow> ("echo", juce::Colours::black, 0);
        window->setUsingNativeTitleBar (true);
        window->setContentNonOwned (browser.get(), false);
        window->setBounds (40, 40, 800, 600);
        window->setVisible (true);
        browser->goToURL (webview::PageView::getResourceProviderRoot());
        guitest::pumpUntil ([this] { return ready; }, 20000);
    }

    ~EchoView()
    {
        window = nullptr;
        browser = nullptr;
    }

    std::unique_ptr<webview::WebBrowserComponent> browser;
    std::unique_ptr<juce::DocumentWindow> window;
    bool ready = false;
    int echoes = 0;
};

void EditorToReady (benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        EditorWindowRig rig;
        if (! rig.waitForReady())
        {
            state.SkipWithError ("the page never sent \"ready\"");
            return;
        }
        state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
    }
}

void EventRoundTrip (benchmark::State& state)
{
    EchoView view;
    if (! view.ready)
    {
        state.SkipWithError ("the echo page never loaded");
        return;
    }

    auto* o = new juce::DynamicObject();
    o->setProperty ("b64", juce::String::repeatedString ("A", (int) state.range (0)));
    const juce::var payload (o);

    for (auto _ : state)
    {
        const auto before = view.echoes;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        view.browser->emitEventIfBrowserIsVisible ("echo", payload);
        if (! guitest::pumpUntil ([&] { return view.echoes > before; }, 60000))
        {
            state.SkipWithError ("no echo");
            return;
        }
        state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * state.range (0) * 2);
}
uint64_t publishedSerial (TarovinProcessor& proc) { return proc.newestPlayData().serial; }

void EditorPageRoundTrip (benchmark::State& state)
{
    EditorWindowRig rig;
    if (! rig.waitForReady())
    {
        state.SkipWithError ("the page never sent \"ready\"");
        return;
    }
    // The page's own first "sync" comes after "init": wait until the processor's snapshot
    // stays put for a second, so every later one is an answer.
    auto last = publishedSerial (rig.proc);
    for (int quiet = 0; quiet < 10;)
    {
        guitest::pumpUntil ([] { return false; }, 100);
        const auto now = publishedSerial (rig.proc);
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
    // The answer: "toUi" of type "benchEcho" goes back as a "sync" of the first `back` characters.
    const auto installed = rig.evaluate ("(function(){const b=window.__JUCE__.backend;"
                                         "b.addEventListener('toUi',m=>{if(m&&m.type==='benchEcho')"
                                         "b.emitEvent('fromUi',{type:'sync',data:{b64:m.data.b64.slice(0,m.back)}});});"
                                         "return 1;})()");
    if ((int) installed != 1)
    {
        state.SkipWithError ("could not reach the page's bridge");
        return;
    }

    auto* data = new juce::DynamicObject();
    data->setProperty ("b64", juce::String::repeatedString ("A", (int) state.range (0)));
    auto* message = new juce::DynamicObject();
    message->setProperty ("type", "benchEcho");
    message->setProperty ("back", (int) state.range (1));
    message->setProperty ("data", juce::var (data));
    const juce::var payload (message);

    for (auto _ : state)
    {
        const auto before = publishedSerial (rig.proc);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        rig.browser()->emitEventIfBrowserIsVisible ("toUi", payload);
        if (! guitest::pumpUntil ([&] { return publishedSerial (rig.proc) != before; }, 60000))
        {
            state.SkipWithError ("no answer from the page");
            return;
        }
        state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * (state.range (0) + state.range (1)));
}
} // namespace

BENCHMARK (EditorToReady)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (EventRoundTrip)->UseManualTime()->Unit (benchmark::kMillisecond)->Arg (1024)->Iterations (200);
BENCHMARK (EventRoundTrip)->UseManualTime()->Unit (benchmark::kMillisecond)->Arg (10 * 1024 * 1024)->Iterations (5);
BENCHMARK (EditorPageRoundTrip)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Args ({ 1024, 1024 })
    ->Iterations (200);
BENCHMARK (EditorPageRoundTrip)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Args ({ 2 * 1024 * 1024, 2 * 1024 * 1024 })
    ->Iterations (10);
BENCHMARK (EditorPageRoundTrip)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Args ({ 10 * 1024 * 1024, 1024 })
    ->Iterations (5);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    XvfbSession x;
    if (! x.isRunning())
    {
        std::fprintf (stderr, "web view benchmark: %s\n", x.failure().c_str());
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
