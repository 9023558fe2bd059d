#include "LooksStore.h"

#include "AtomicWrite.h"
#include "UserFolders.h"

namespace duskvane::looks
{
namespace
{
const juce::String ownAttribute = "look";
const juce::String onAttribute = "on";

/** A text field of the page's message; any other type reads as empty. */
juce::String textField (const juce::var& message, const char* name)
{
    const auto& v = message.getProperty (name, {});
    return v.isString() ? v.toString() : juce::String();
}

/** Ids go into files other products read: short, printable text only. */
bool isWritableId (const juce::String& id)
{
    if (id.length() > Store::maxIdChars)
        return false;
    for (auto c : id)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}
} // namespace

Store::Store (juce::String productName, Emitter emitter)
    : product (std::move (productName))
    , emit (std::move (emitter))
{
}

juce::File Store::file (const juce::String& name)
{
    // Each product's folder in the maker's settings root.
    return userfolders::productFolder (name).getChildFile ("Look.settings");
}

juce::String Store::read (const juce::File& file, const juce::String& attribute)
{
    const auto text = storefiles::readText (file, maxFileBytes);
    if (! text)
        return {};
    const auto xml = juce::XmlDocument::parse (*text);
    return xml != nullptr ? xml->getStringAttribute (attribute) : juce::String();
}

StoredState Store::load() const
{
    const auto sharedFile = file ("Shared");
    return { read (file (product), ownAttribute),
             read (sharedFile, ownAttribute),
             read (sharedFile, onAttribute) == "1" };
}

bool Store::write (const juce::File& target, const std::vector<std::pair<juce::String, juce::String>>& attributes)
{
    juce::XmlElement element ("DuskvaneLook");
    for (const auto& [name, value] : attributes)
        element.setAttribute (name, value);

    juce::XmlElement::TextFormat format; // header line, an empty line, "\r\n", wrapped at 60
    format.lineWrapLength = 60;
    const auto text = element.toString (format);
    if (! target.getParentDirectory().createDirectory().wasOk())
        return false;
    return storefiles::replaceWithText (target, text);
}

void Store::handle (const juce::var& message)
{
    const auto type = textField (message, "type");
    if (type == "load")
    {
        sendState();
        return;
    }
    if (type != "save")
        return;

    const auto own = textField (message, "plugin");
    const auto shared = textField (message, "shared");
    const auto& onValue = message.getProperty ("sharedOn", {});
    const bool sharedOn = onValue.isBool() && static_cast<bool> (onValue);

    // A save that says nothing of the shared look must not switch it off for every
    // product of the maker: only a message carrying it can change it.
    const bool carriesShared = message.hasProperty ("shared") || message.hasProperty ("sharedOn");
    const auto& changedValue = message.getProperty ("sharedChanged", {});
    const bool sharedChanged = carriesShared && (changedValue.isVoid() || static_cast<bool> (changedValue));

    if (isWritableId (own))
        write (file (product), { { ownAttribute, own } });

    if (sharedChanged && isWritableId (shared))
    {
        const auto stored = load();
        if (stored.shared != shared || stored.sharedOn != sharedOn)
            write (file ("Shared"), { { ownAttribute, shared }, { onAttribute, sharedOn ? "1" : "0" } });
    }
    sendState();
}

void Store::sendState() const
{
    if (! emit)
        return;
    const auto state = load();
    auto* answer = new juce::DynamicObject();
    answer->setProperty ("type", "state");
    answer->setProperty ("plugin", state.own);
    answer->setProperty ("shared", state.shared);
    answer->setProperty ("sharedOn", state.sharedOn);
    emit (juce::var (answer));
}
} // namespace duskvane::looks
