// The play head in the real plug-in window: for 10 s the processor plays (its position
// advancing at 120 bpm, as the audio thread would publish it) while the editor sends
// its "tick" every 33 ms. Counted on the page: the ticks that arrived against those
// due, the largest gap between two, the animation frames drawn and the beats the
// transport display stepped through (20 in 10 s at 120 bpm).
// Goal: no tick dropped.

#include "EditorWindowRig.h"
#include "GuiSupport.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr const char* countTicks = R"JS((function(){
  const s = window.__playHead = { ticks: 0, maxGap: 0, last: 0, frames: 0, moved: 0, pos: '' };
  window.__JUCE__.backend.addEventListener('toUi', (m) => {
    if (!m || m.type !== 'tick') return;
    const now = performance.now();
    if (s.last) s.maxGap = Math.max(s.maxGap, now - s.last);
    s.last = now;
    s.ticks++;
  });
  const frame = () => {
    const p = document.getElementById('pos').textContent;
    s.frames++;
    if (p !== s.pos) s.moved++;
    s.pos = p;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  return 1;
})())JS";
} // namespace

static void EditorPlayHead (benchmark::State& state)
{
    for (auto _ : state)
    {
        EditorWindowRig rig;
        if (! rig.waitForReady())
        {
            state.SkipWithError ("the page did not come up");
            return;
        }
        rig.evaluate (countTicks);
        rig.proc.hostBpm = 120.0;
        rig.proc.slotPlaying = 0;
        rig.proc.running = 1;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const double seconds = 10.0;
        for (;;)
        {
            const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
            if (elapsed >= seconds)
                break;
            rig.proc.position = elapsed * 2.0 * 480.0; // 120 bpm: two quarter notes a second
            guitest::pump (5);
        }
        const auto figures = rig.evaluate ("JSON.stringify(window.__playHead)");
        rig.proc.running = 0;
        const auto parsed = juce::JSON::parse (figures.toString());
        state.SetIterationTime (seconds);
        state.counters["ticks"] = (double) parsed["ticks"];
        state.counters["ticks_due"] = seconds * 1000.0 / 33.0;
        state.counters["max_gap_ms"] = (double) parsed["maxGap"];
        state.counters["frames"] = (double) parsed["frames"];
        state.counters["beats_shown"] = (double) parsed["moved"];
    }
}
BENCHMARK (EditorPlayHead)->UseManualTime()->Unit (benchmark::kSecond)->Iterations (1);
