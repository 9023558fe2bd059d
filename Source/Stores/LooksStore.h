#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>
#include <vector>

namespace duskvane::looks
{
/** What the look files say: this plug-in's own look, the maker's shared look and
    whether every plug-in of the maker wears the shared one. */
struct StoredState
{
    juce::String own;
    juce::String shared;
    bool sharedOn = false;
};

/** The look choice kept as two small XML files: "<root>/Duskvane/<product>/Look.settings"
    for this plug-in and "<root>/Duskvane/Shared/Look.settings", which the maker's other
    products read and write too. Nothing is cached: every call reads the files afresh,
    so another instance's or product's change shows at the next load. */
class Store
{
public:
    using Emitter = std::function<void (const juce::var&)>;

    explicit Store (juce::String productName, Emitter emitter = {});

    /** <settings root>/Duskvane/<name>/Look.settings */
    static juce::File file (const juce::String& name);

    /** The attribute of the document's root element, whatever its name; empty for a
        missing, oversized or unparsable file or a missing attribute. */
    static juce::String read (const juce::File& file, const juce::String& attribute);

    StoredState load() const;

    /** Writes one empty DuskvaneLook element with the attributes in order, through a
        temporary file that replaces the target only when complete. */
    static bool write (const juce::File& file, const std::vector<std::pair<juce::String, juce::String>>& attributes);

    /** One "dvnlook" message from the page: "load" and "save" answer with "state". */
    void handle (const juce::var& message);

    /** A look file larger than this was not written by any of the maker's products. */
    static constexpr juce::int64 maxFileBytes = 64 * 1024;
    static constexpr int maxIdChars = 64;

private:
    void sendState() const;

    juce::String product;
    Emitter emit;
};
} // namespace duskvane::looks
