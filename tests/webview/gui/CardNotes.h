#pragma once

#include "EditorWindowRig.h"

#include <algorithm>
#include <array>
#include <vector>

// A card's notes as rows, as the processor holds them and as the page draws them, for
// window tests that check the two agree.

using Row = std::array<int, 3>; // tick, pitch, velocity

inline std::vector<Row> sorted (std::vector<Row> rows)
{
    std::sort (rows.begin(), rows.end());
    return rows;
}

/** The notes the processor plays for a slot, as its last "sync" left them. */
inline std::vector<Row> playedNotes (const TarovinProcessor& proc, int slot)
{
    std::vector<Row> rows;
    for (const auto& n : proc.newestPlayData().prog[(size_t) slot])
        rows.push_back ({ n.tick, n.pitch, n.vel });
    return sorted (rows);
}

/** The notes the page draws in the big roll (the selected card, or its picked section). */
inline std::vector<Row> drawnNotes (EditorWindowRig& rig)
{
    const auto list =
        juce::JSON::parse (rig.evaluate ("JSON.stringify(dvnNoteEdit.hits().notes.map(n=>[Math.round(n.tick),"
                                         "Math.round(n.pitch),Math.round(n.vel)]))")
                               .toString());
    std::vector<Row> rows;
    if (const auto* items = list.getArray())
        for (const auto& r : *items)
            rows.push_back ({ (int) r[0], (int) r[1], (int) r[2] });
    return sorted (rows);
}

inline juce::String text (const std::vector<Row>& rows)
{
    juce::String out;
    for (const auto& r : rows)
        out << "[" << r[0] << "," << r[1] << "," << r[2] << "]";
    return out;
}

/** The page's own state as the processor holds it. */
inline juce::var pageState (EditorWindowRig& rig)
{
    const auto ui = juce::JSON::parse (rig.proc.pageState());
    return ui["s"];
}
