#include "PluginProcessor.h"

#include <string>
#include <string_view>

// Text forms of the chord-fix tables and the heard timeline, as exchanged with the
// page and stored in the state: "a:b" pairs joined by ",".

namespace
{
constexpr int noEntry = -1;

/** The decimal value of a run of ASCII digits, saturated so a run of any length
    can never wrap round into range ("4294967299" must not read as 3). Returns -1
    when the run is empty, has another character, or is longer than maxDigits. */
int digitRunValue (std::string_view run, size_t maxDigits)
{
    if (run.empty() || run.size() > maxDigits)
        return -1;

    constexpr int saturated = 1000000;
    int value = 0;
    for (const char c : run)
    {
        if (c < '0' || c > '9')
            return -1;
        value = juce::jmin (saturated, value * 10 + (c - '0'));
    }
    return value;
}

/** Calls store (a, b) for every well-formed "a:b" piece of the text, in order. */
template <typename Store>
void forEachPair (const juce::String& text, size_t maxIndexDigits, size_t maxValueDigits, Store&& store)
{
    const auto utf8 = text.toStdString();
    std::string_view rest (utf8);

    for (;;)
    {
        const auto comma = rest.find (',');
        const auto piece = rest.substr (0, comma);

        if (const auto colon = piece.find (':'); colon != std::string_view::npos)
        {
            const auto a = digitRunValue (piece.substr (0, colon), maxIndexDigits);
            const auto b = digitRunValue (piece.substr (colon + 1), maxValueDigits);
            if (a >= 0 && b >= 0)
                store (a, b);
        }

        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix (comma + 1);
    }
}

template <typename Table>
juce::String pairsText (const Table& table)
{
    juce::String text;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto value = table[i].load();
        if (value < 0)
            continue;
        if (text.isNotEmpty())
            text << ",";
        text << (int) i << ":" << value;
    }
    return text;
}
} // namespace

void TarovinProcessor::setScFix (const juce::String& text)
{
    for (auto& entry : scFix)
        entry.store (noEntry);

    constexpr auto anyLength = std::string_view::npos;
    forEachPair (text,
                 anyLength,
                 anyLength,
                 [this] (int a, int b)
                 {
                     // A chord mapped to itself is no fix.
                     if (a < numChordIds && b < numChordIds && a != b)
                         scFix[(size_t) a].store (b);
                 });
}

void TarovinProcessor::setSpotFix (const juce::String& text)
{
    for (auto& entry : spotFix)
        entry.store (noEntry);

    // b = 60 plays what is heard there without the whole-song fix.
    forEachPair (text,
                 5,
                 3,
                 [this] (int a, int b)
                 {
                     if (a < numHalfBars && b <= numChordIds)
                         spotFix[(size_t) a].store (b);
                 });
}

juce::String TarovinProcessor::scFixString() const { return pairsText (scFix); }
juce::String TarovinProcessor::spotFixString() const { return pairsText (spotFix); }

juce::String TarovinProcessor::heardString() const
{
    int last = -1;
    for (int i = numHalfBars; --i >= 0;)
    {
        if (heard[(size_t) i].load() >= 0)
        {
            last = i;
            break;
        }
    }
    if (last < 0)
        return {};

    const auto generation = heardGeneration.load();
    juce::String text;
    for (int i = 0; i <= last; ++i)
    {
        if (i > 0)
            text << ",";
        // The audio thread may write meanwhile; each entry is read once.
        const auto id = heard[(size_t) i].load();
        if (id < 0)
            continue;
        if (heardGen[(size_t) i].load() != generation)
            text << "~";
        text << id;
    }
    return text;
}
