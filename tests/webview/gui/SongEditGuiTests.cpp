// Note editing and the song sections in the real plug-in window under Xvfb, driven by
// real pointer and key input (xdotool): WebKitGTK's pointer events, hit tests and
// layout must give the processor the notes the page means it to play.

#include "CardNotes.h"
#include "EditorWindowRig.h"
#include "ProgressionProject.h"
#include "PrivateSettingsRoot.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace
{
std::vector<int> eventVelocities (const TarovinProcessor& proc, int slot)
{
    std::vector<int> v;
    for (const auto& e : proc.newestPlayData().ev[(size_t) slot])
        v.push_back (e.vel);
    return v;
}

std::vector<int> eventLengths (const TarovinProcessor& proc, int slot)
{
    std::vector<int> v;
    for (const auto& e : proc.newestPlayData().ev[(size_t) slot])
        v.push_back (e.dur);
    return v;
}

/** v[i], or -1 past its end (for failure messages). */
int entry (const std::vector<int>& v, int i)
{
    return juce::isPositiveAndBelow (i, (int) v.size()) ? v[(size_t) i] : -1;
}

/** An element of a JSON array, or void (JUCE's own index reads past a non-array). */
juce::var item (const juce::var& list, int index)
{
    const auto* array = list.getArray();
    return array != nullptr && juce::isPositiveAndBelow (index, array->size()) ? array->getReference (index)
                                                                               : juce::var();
}

void xdotool (const juce::StringArray& args)
{
    juce::StringArray argv ("xdotool");
    argv.addArray (args);
    ASSERT_TRUE (guitest::run (argv)) << argv.joinIntoString (" ");
    guitest::pump (120); // the helper takes the event in
}

juce::Point<int> onScreen (EditorWindowRig& rig, int clientX, int clientY)
{
    return rig.browser()->getScreenBounds().getPosition() + juce::Point<int> (clientX, clientY);
}

/** The centre of an element in page pixels, once a press there lands on it (it is laid
    out, shown and not covered). */
std::optional<juce::Point<int>> pressPointOf (EditorWindowRig& rig, const juce::String& selector)
{
    std::optional<juce::Point<int>> at;
    guitest::pumpUntil (
        [&]
        {
            const auto xy =
                rig.evaluate ("(function(){const e=document.querySelector(" + juce::JSON::toString (selector)
                              + ");if(!e)return null;const r=e.getBoundingClientRect();"
                                "if(r.width<2||r.height<2)return null;"
                                "const x=Math.round(r.left+r.width/2),y=Math.round(r.top+r.height/2);"
                                "const t=document.elementFromPoint(x,y);"
                                "return t&&(t===e||e.contains(t))?[x,y]:null;})()");
            if (xy.isArray() && xy.size() == 2)
                at = juce::Point<int> ((int) xy[0], (int) xy[1]);
            return at.has_value();
        },
        10000);
    return at;
}

/** A real click on an element. */
void click (EditorWindowRig& rig, const juce::String& selector)
{
    const auto at = pressPointOf (rig, selector);
    ASSERT_TRUE (at.has_value()) << selector << " never stood where a click reaches it";
    const auto p = onScreen (rig, at->x, at->y);
    xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
    xdotool ({ "click", "1" });
}

/** Waits until an area of the window shows painted content (WebKit under Xvfb paints late). */
bool waitForPainted (juce::Rectangle<int> screenArea, int minColours, int timeoutMs = 20000)
{
    return guitest::pumpUntil ([&] { return guitest::distinctColoursOnScreen (screenArea) >= minColours; }, timeoutMs);
}

/** The page's element area on the screen. */
juce::Rectangle<int> screenAreaOf (EditorWindowRig& rig, const juce::String& selector)
{
    const auto r =
        rig.evaluate ("(function(){const e=document.querySelector(" + juce::JSON::toString (selector)
                      + ");if(!e)return null;const r=e.getBoundingClientRect();"
                        "return [Math.round(r.left),Math.round(r.top),Math.round(r.width),Math.round(r.height)];})()");
    if (! r.isArray() || r.size() != 4)
        return {};
    const auto origin = onScreen (rig, (int) r[0], (int) r[1]);
    return { origin.x, origin.y, (int) r[2], (int) r[3] };
}

/** The project restored, the page up and showing eight cards, their notes with the processor. */
void openProject (EditorWindowRig& rig)
{
    restoreProgressionProject (rig.proc);
    ASSERT_TRUE (rig.waitForReady (60000));
    ASSERT_TRUE (guitest::pumpUntil (
        [&]
        {
            const auto s = pageState (rig);
            return s["src"].toString() == "prog" && s["slots"].size() == 8
                   && ! rig.proc.newestPlayData().prog[(size_t) (int) s["sel"]].empty()
                   && (int) rig.evaluate ("dvnNoteEdit.hits().notes.length") > 0;
        },
        60000))
        << rig.proc.pageState().substring (0, 300);
    ASSERT_TRUE (waitForPainted (screenAreaOf (rig, "#roll"), 8)) << "the roll was never painted";
}

/** A drawn note to press on: its body (not its end), on the canvas itself (not under the
    pencil), with room above it for a drag up of `rise` page pixels; the quietest such
    note, so that the louder velocity stays under 127. */
constexpr const char* notePress =
    "(function(rise){const cv=document.getElementById('roll');const r=cv.getBoundingClientRect();"
    "const h=dvnNoteEdit.hits();const sx=cv.width/r.width,sy=cv.height/r.height;let best=null;"
    "for(const n of h.notes){if(!Number.isInteger(n.i))continue;"
    "for(let dx=1;dx<Math.min(n.w,6*h.d);dx++){"
    "const cx=Math.round(r.left+(n.x+dx)/sx),cy=Math.round(r.top+(n.y+n.h/2)/sy);"
    "const hit=dvnNoteEdit.hitAt((cx-r.left)*sx,(cy-r.top)*sy);"
    "if(!hit||hit.i!==n.i||hit.end||document.elementFromPoint(cx,cy)!==cv||cy-rise<r.top+4)continue;"
    "const c={i:n.i,x:cx,y:cy,tick:Math.round(n.tick),pitch:n.pitch,vel:n.vel};"
    "if(!best||n.vel<best.vel)best=c;break;}}return best?JSON.stringify(best):'';})";

/** A drawn note's right end to press on (a length drag), on the canvas, with room to its
    right for a drag of `reach` page pixels; with the roll's scale to work out the length. */
constexpr const char* noteEndPress =
    "(function(reach){const cv=document.getElementById('roll');const r=cv.getBoundingClientRect();"
    "const h=dvnNoteEdit.hits();const sx=cv.width/r.width,sy=cv.height/r.height;"
    "for(const n of h.notes){if(!Number.isInteger(n.i))continue;"
    "for(let dx=1;dx<6*h.d;dx++){"
    "const cx=Math.round(r.left+(n.x+n.w-dx)/sx),cy=Math.round(r.top+(n.y+n.h/2)/sy);"
    "const hit=dvnNoteEdit.hitAt((cx-r.left)*sx,(cy-r.top)*sy);"
    "if(!hit||hit.i!==n.i||!hit.end||document.elementFromPoint(cx,cy)!==cv"
    "||document.elementFromPoint(cx+reach,cy)!==cv)continue;"
    "return JSON.stringify({i:n.i,x:cx,y:cy,sx,width:h.width,len:h.len});}}return '';})";
} // namespace

// Edit mode by the pencil, a note pressed in the roll and dragged up: the processor plays
// the louder event, and one Undo brings the old one back; a drag of a note's right end
// makes it longer; Delete on a picked note takes it out of what the processor plays.
TEST (SongEditGui, VelocityAndLengthDragsUndoAndDeleteReachTheProcessor)
{
    PrivateSettingsRoot settingsRoot;
    EditorWindowRig rig;
    ASSERT_NO_FATAL_FAILURE (openProject (rig));
    const int sel = (int) pageState (rig)["sel"];

    ASSERT_NO_FATAL_FAILURE (click (rig, "#rzEdit"));
    ASSERT_TRUE (guitest::pumpUntil ([&] { return (bool) rig.evaluate ("dvnNoteEdit.editing"); }, 10000))
        << "the pencil never turned edit mode on";

    constexpr int rise = 30;
    const auto found =
        juce::JSON::parse (rig.evaluate (juce::String (notePress) + "(" + juce::String (rise) + ")").toString());
    ASSERT_TRUE (found.isObject()) << "no drawn note can be pressed";
    const int i = (int) found["i"];
    const auto atPressed = [tick = (int) found["tick"], pitch = (int) found["pitch"]] (const std::vector<Row>& rows)
    {
        std::vector<Row> out;
        std::copy_if (rows.begin(),
                      rows.end(),
                      std::back_inserter (out),
                      [&] (const Row& r) { return r[0] == tick && r[1] == pitch; });
        return out;
    };
    const auto velocitiesBefore = eventVelocities (rig.proc, sel);
    const auto notesBefore = playedNotes (rig.proc, sel);
    ASSERT_GT ((int) velocitiesBefore.size(), i);
    ASSERT_EQ (drawnNotes (rig), notesBefore) << "the roll draws what the processor plays";

    // The press, then a drag straight up in small steps, as a hand moves.
    const auto from = onScreen (rig, (int) found["x"], (int) found["y"]);
    xdotool ({ "mousemove", juce::String (from.x), juce::String (from.y) });
    xdotool ({ "mousedown", "1" });
    for (const int dy : { 2, 5, 10, 16, 23, rise })
        xdotool ({ "mousemove", juce::String (from.x), juce::String (from.y - dy) });
    xdotool ({ "mouseup", "1" });

    // 0.8 of velocity a pixel, from the event's own velocity.
    const int louder = juce::jlimit (1, 127, velocitiesBefore[(size_t) i] + juce::roundToInt (rise * 0.8));
    ASSERT_NE (louder, velocitiesBefore[(size_t) i]);
    auto expected = velocitiesBefore;
    expected[(size_t) i] = louder;
    EXPECT_TRUE (guitest::pumpUntil ([&] { return eventVelocities (rig.proc, sel) == expected; }, 15000))
        << "event " << i << " plays at " << entry (eventVelocities (rig.proc, sel), i) << ", not " << louder;
    EXPECT_EQ ((int) item (pageState (rig)["slots"], sel)["g"]["ed"]["vel"][juce::Identifier (juce::String (i))],
               louder);
    // What the processor plays is what the page now draws, and the pressed note changed.
    const auto notesLouder = playedNotes (rig.proc, sel);
    EXPECT_EQ (notesLouder, drawnNotes (rig)) << text (notesLouder);
    EXPECT_NE (atPressed (notesLouder), atPressed (notesBefore)) << text (atPressed (notesBefore));
    EXPECT_EQ (notesLouder.size(), notesBefore.size());

    // One Undo brings the whole drag back.
    ASSERT_NO_FATAL_FAILURE (click (rig, "#undo"));
    EXPECT_TRUE (guitest::pumpUntil (
        [&]
        { return eventVelocities (rig.proc, sel) == velocitiesBefore && playedNotes (rig.proc, sel) == notesBefore; },
        15000))
        << "after Undo event " << i << " plays at " << entry (eventVelocities (rig.proc, sel), i);

    // Over one bar the notes are wide enough to have a right end: a drag from it to the
    // right makes that event longer, on the 32nd grid.
    ASSERT_NO_FATAL_FAILURE (click (rig, "#rollZoom [data-zoom=\"1\"]"));
    ASSERT_TRUE (guitest::pumpUntil ([&] { return (int) rig.evaluate ("dvnNoteEdit.hits().len") == 1920; }, 10000));
    constexpr int reach = 80; // well over a 32nd: a wrong scale lands on another step
    const auto end =
        juce::JSON::parse (rig.evaluate (juce::String (noteEndPress) + "(" + juce::String (reach) + ")").toString());
    ASSERT_TRUE (end.isObject()) << "no note's end can be pressed over one bar";
    const int k = (int) end["i"];
    const auto lengthsBefore = eventLengths (rig.proc, sel);
    ASSERT_GT ((int) lengthsBefore.size(), k);
    const auto endAt = onScreen (rig, (int) end["x"], (int) end["y"]);
    xdotool ({ "mousemove", juce::String (endAt.x), juce::String (endAt.y) });
    xdotool ({ "mousedown", "1" });
    for (const int dx : { 2, 6, 12, 20, 35, 50, 65, reach })
        xdotool ({ "mousemove", juce::String (endAt.x + dx), juce::String (endAt.y) });
    xdotool ({ "mouseup", "1" });
    const double ticks = reach * (double) end["sx"] / (double) end["width"] * (double) end["len"];
    const int longer = juce::jlimit (60, 3840, juce::roundToInt ((lengthsBefore[(size_t) k] + ticks) / 60.0) * 60);
    ASSERT_GT (longer, lengthsBefore[(size_t) k]);
    auto lengthsWanted = lengthsBefore;
    lengthsWanted[(size_t) k] = longer;
    EXPECT_TRUE (guitest::pumpUntil ([&] { return eventLengths (rig.proc, sel) == lengthsWanted; }, 15000))
        << "event " << k << " is " << entry (eventLengths (rig.proc, sel), k) << " ticks long, not " << longer;
    EXPECT_EQ (eventVelocities (rig.proc, sel), velocitiesBefore);
    ASSERT_NO_FATAL_FAILURE (click (rig, "#rollZoom [data-zoom=\"8\"]"));
    ASSERT_TRUE (guitest::pumpUntil ([&] { return (int) rig.evaluate ("dvnNoteEdit.hits().len") == 15360; }, 10000));

    // A click picks the note (no drag), Delete takes it out.
    const auto again = juce::JSON::parse (rig.evaluate (juce::String (notePress) + "(0)").toString());
    ASSERT_TRUE (again.isObject());
    const int j = (int) again["i"];
    const Row gone { (int) again["tick"], (int) again["pitch"], 0 };
    const auto at = onScreen (rig, (int) again["x"], (int) again["y"]);
    xdotool ({ "mousemove", juce::String (at.x), juce::String (at.y) });
    xdotool ({ "click", "1" });
    ASSERT_TRUE (guitest::pumpUntil ([&] { return (int) rig.evaluate ("dvnNoteEdit.picked()") == j; }, 10000))
        << "the click picked " << (int) rig.evaluate ("dvnNoteEdit.picked()") << ", not " << j;
    ASSERT_TRUE (guitest::pumpUntil ([&] { return (bool) rig.evaluate ("document.hasFocus()"); }, 10000))
        << "the page never had the keyboard focus";
    xdotool ({ "key", "Delete" });
    const auto atGone = [&] (const std::vector<Row>& rows) {
        return std::count_if (
            rows.begin(), rows.end(), [&] (const Row& r) { return r[0] == gone[0] && r[1] == gone[1]; });
    };
    EXPECT_TRUE (guitest::pumpUntil (
        [&]
        {
            return eventVelocities (rig.proc, sel).size() == velocitiesBefore.size() - 1
                   && playedNotes (rig.proc, sel).size() == notesBefore.size() - 1;
        },
        15000))
        << eventVelocities (rig.proc, sel).size() << " events, " << playedNotes (rig.proc, sel).size() << " notes";
    EXPECT_EQ (atGone (playedNotes (rig.proc, sel)), atGone (notesBefore) - 1)
        << "tick " << gone[0] << " pitch " << gone[1];
    EXPECT_EQ (playedNotes (rig.proc, sel), drawnNotes (rig));
}

// A real click on Chorus in the sections row: the selected card plays its Chorus, the
// notes the page draws for it; "Your song" shows its row, whose part takes a click, kept
// as pictures at S and L.
TEST (SongEditGui, APickedSectionPlaysAndTheSongRowShowsAtSAndL)
{
    PrivateSettingsRoot settingsRoot;
    EditorWindowRig rig;
    ASSERT_NO_FATAL_FAILURE (openProject (rig));
    const int sel = (int) pageState (rig)["sel"];
    const auto cardNotes = playedNotes (rig.proc, sel);

    ASSERT_NO_FATAL_FAILURE (click (rig, "#aSec"));
    ASSERT_TRUE (
        guitest::pumpUntil ([&] { return ! (bool) rig.evaluate ("document.getElementById('secBar').hidden"); }, 10000));
    ASSERT_NO_FATAL_FAILURE (click (rig, "#secBar [data-sec=\"chorus\"]"));
    ASSERT_TRUE (guitest::pumpUntil ([&] { return pageState (rig)["secK"].toString() == "chorus"; }, 10000))
        << "the click on Chorus never picked it";
    EXPECT_TRUE (guitest::pumpUntil ([&] { return playedNotes (rig.proc, sel) != cardNotes; }, 15000));
    const auto chorus = playedNotes (rig.proc, sel);
    EXPECT_EQ (chorus, drawnNotes (rig)) << "the processor plays " << text (chorus);
    EXPECT_EQ (rig.proc.appliedSettings().playing, sel);
    const auto info = rig.evaluate ("document.getElementById('rollInfo').textContent").toString();
    // " · 49 notes": the middle dot is UTF-8.
    EXPECT_TRUE (info.endsWith (juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "))
                                + juce::String ((int) chorus.size()) + " notes"))
        << info;
    EXPECT_EQ (rig.evaluate ("document.querySelector('#secBar [aria-pressed=\"true\"]').textContent").toString(),
               "Chorus");

    ASSERT_NO_FATAL_FAILURE (click (rig, "#songOn"));
    ASSERT_TRUE (guitest::pumpUntil (
        [&]
        {
            return (int) rig.evaluate ("document.getElementById('songBar').hidden?0:"
                                       "document.querySelectorAll('#songChips .songPart').length")
                   > 0;
        },
        10000));
    // A click on the first part gives it the next length of the row's list; the project
    // keeps the new layout.
    const auto firstChip = [&]
    { return rig.evaluate ("document.querySelector('#songChips .songPart .spT').textContent").toString(); };
    const auto chipBefore = firstChip();
    ASSERT_NO_FATAL_FAILURE (click (rig, "#songChips .songPart[data-part=\"0\"]"));
    EXPECT_TRUE (guitest::pumpUntil (
        [&]
        {
            const auto stored = item (item (pageState (rig)["song"], 0), 1);
            return firstChip() != chipBefore && ! stored.isVoid() && firstChip().endsWith (" " + stored.toString());
        },
        10000))
        << chipBefore << " became " << firstChip() << "; stored "
        << juce::JSON::toString (pageState (rig)["song"], true);

    const struct
    {
        const char* button;
        int w, h;
        const char* name;
    } sizes[] = { { "960", 900, 620, "S" }, { "1480", 1520, 960, "L" } };
    for (const auto& size : sizes)
    {
        rig.evaluate (juce::String ("document.querySelector('#sizes [data-w=\"") + size.button + "\"]').click(); 1");
        ASSERT_TRUE (guitest::pumpUntil (
            [&]
            {
                return rig.editor->getWidth() == size.w && rig.editor->getHeight() == size.h
                       && (int) rig.evaluate ("innerWidth") == size.w;
            },
            15000))
            << size.name;
        // Both rows stand inside the window, the chips side by side in one row.
        const auto layout = rig.evaluate (
            "(function(){const inside=e=>{const r=e.getBoundingClientRect();return r.width>0&&r.height>0&&r.left>=0"
            "&&r.top>=0&&r.right<=innerWidth+0.5&&r.bottom<=innerHeight+0.5;};"
            "const c=[...document.querySelectorAll('#songChips .songPart')].map(e=>e.getBoundingClientRect());"
            "return "
            "JSON.stringify([inside(document.getElementById('secBar')),inside(document.getElementById('songBar')),"
            "c.length>0&&Math.max(...c.map(r=>r.top))<Math.min(...c.map(r=>r.bottom))]);})()");
        EXPECT_EQ (layout.toString(), "[true,true,true]") << size.name;
        // The picture once WebKit has painted the new size: the row shows content, and
        // the pressed Chorus and "Your song" show their pressed colour where the page lays
        // them out now (a stale picture of the old size has something else there).
        EXPECT_TRUE (guitest::waitForSettledPicture (rig.browser()->getScreenBounds(), 1000, 30000)) << size.name;
        const auto songRow = screenAreaOf (rig, "#songBar");
        EXPECT_TRUE (waitForPainted (songRow, 8))
            << "the song row at " << size.name << " shows " << guitest::distinctColoursOnScreen (songRow) << " colours";
        for (const char* pressed : { "#secBar [data-sec=\"chorus\"]", "#songOn" })
        {
            const auto look = juce::JSON::parse (
                rig.evaluate (
                       "(function(){const e=document.querySelector(" + juce::JSON::toString (pressed)
                       + ");const r=e.getBoundingClientRect();"
                         "const c=getComputedStyle(e).backgroundColor.match(/\\d+/g).map(Number);"
                         "return "
                         "JSON.stringify([Math.round(r.left+4),Math.round(r.top+r.height/2),c[0],c[1],c[2]]);})()")
                    .toString());
            ASSERT_TRUE (look.isArray() && look.size() == 5) << pressed;
            const auto want =
                juce::Colour ((juce::uint8) (int) look[2], (juce::uint8) (int) look[3], (juce::uint8) (int) look[4]);
            const auto near = [want] (juce::Colour c)
            {
                return std::abs (c.getRed() - want.getRed()) <= 12 && std::abs (c.getGreen() - want.getGreen()) <= 12
                       && std::abs (c.getBlue() - want.getBlue()) <= 12;
            };
            const auto at = onScreen (rig, (int) look[0], (int) look[1]);
            EXPECT_TRUE (guitest::pumpUntil ([&] { return near (guitest::colourOnScreen (at)); }, 10000))
                << pressed << " at " << size.name << " shows " << guitest::colourOnScreen (at).toDisplayString (false)
                << ", not " << want.toDisplayString (false);
        }
        EXPECT_TRUE (guitest::saveScreenshot (
            rig.browser()->getScreenBounds(),
            guitest::screenshotFolder().getChildFile (juce::String ("song-rows-") + size.name + ".png")));
    }
    // Resizing changed nothing the processor plays.
    EXPECT_EQ (playedNotes (rig.proc, sel), chorus);
}
