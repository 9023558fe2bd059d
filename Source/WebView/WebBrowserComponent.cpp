/*
 * Runs a web page in a separate helper process and shows that process's window inside a JUCE
 * component. Commands leave as binary frames through the helper object, and answers come back to
 * helperFrameReceived, which matches them by id to the callbacks kept in two maps. The embedded
 * window exists only from the helper's plugReady frame until the helper stops, so code that
 * touches it checks for null first. The last accepted address outlives the helper, which is how a
 * restarted one finds its page again.
 */
#include "WebBrowserComponent.h"

#include "Common/StateJson.h"

#include "Helper/PipeProtocol.h"
#include "HelperLocation.h"
#include "JsonLiteral.h"

namespace webview
{
namespace
{
bool isBelowPageRoot (const juce::String& url) { return url.startsWith (PageView::getResourceProviderRoot()); }
} // namespace

WebBrowserComponent::WebBrowserComponent (const Options& o)
    : options (o)
{
    // Transparent until the page draws: the owner's background shows meanwhile.
    setOpaque (false);
    // No address is known yet, so this only launches the process; the first page comes with
    // goToURL.
    startHelper();
}

WebBrowserComponent::~WebBrowserComponent()
{
    // The embedded window goes first, while the helper that owns its contents still runs.
    embed.reset();
    helper.stop();
}

void WebBrowserComponent::startHelper()
{
    const auto executable = findHelperExecutable();
    juce::StringArray extra;
    if (! options.getNativeIntegrationsEnabled())
        extra.add ("--no-bridge");

    // The null check short-circuits, so start is never tried without an executable. The flag is
    // written afresh on each attempt, and while it is true visibilityChanged does not try again.
    failedToStart = executable == juce::File() || ! helper.start (executable, extra);
    if (failedToStart)
        DBG ("web view: the helper " << helperFileName << " was not found or did not start");
    else if (currentUrl.isNotEmpty())
        goToURL (currentUrl);
}

void WebBrowserComponent::goToURL (const juce::String& url)
{
    if (! isBelowPageRoot (url))
    {
        if (onNavigationRefused)
            onNavigationRefused (url);
        return;
    }

    // Stored before sending, so an address given while no helper runs is still loaded by the next
    // startHelper.
    currentUrl = url;
    pipe::FrameWriter frame ((uint8_t) pipe::ToHelper::navigate);
    frame.text (url.toStdString());
    helper.send (frame.take());
}

void WebBrowserComponent::emitEventIfBrowserIsVisible (const juce::Identifier& eventId, const juce::var& value)
{
    // Events for a hidden page are dropped, not queued, even if the page is kept loaded.
    if (! isVisible())
        return;
    sendScript (makeDeliveryScript (eventId.toString(), value), 0);
}

void WebBrowserComponent::emitReplaceableEventIfBrowserIsVisible (const juce::Identifier& eventId,
                                                                  const juce::var& value,
                                                                  const juce::String& replaceKey)
{
    if (! isVisible())
        return;
    // Keyed per event, so two events' statuses never stand in for each other.
    sendScript (makeDeliveryScript (eventId.toString(), value), 0, eventId.toString() + "\n" + replaceKey);
}

void WebBrowserComponent::evaluateJavascript (const juce::String& script,
                                              std::function<void (const EvaluationResult&)> callback)
{
    // Id 0 means that nobody waits for the result; real ids start at 1.
    uint32_t callId = 0;
    if (callback)
    {
        callId = nextCallId++;
        // Must be stored before sendScript runs, which looks the callback up by id when sending
        // fails.
        pendingEvaluations[callId] = std::move (callback);
    }
    sendScript (script.toStdString(), callId);
}

void WebBrowserComponent::sendScript (const std::string& script, uint32_t callId, const juce::String& replaceKey)
{
    pipe::FrameWriter frame ((uint8_t) pipe::ToHelper::evaluate);
    frame.u32 (callId).text (script);
    // On a failed send the callback runs at once, before evaluateJavascript returns. Its entry is
    // erased first, so the callback may itself evaluate another script.
    if (! helper.send (frame.take(), replaceKey.toStdString()) && callId != 0)
    {
        auto callback = std::move (pendingEvaluations[callId]);
        pendingEvaluations.erase (callId);
        if (callback)
            callback ({ false, {}, "the web view is not running" });
    }
}

void WebBrowserComponent::answerPendingDrags()
{
    // A drag asked of a helper that is gone began nowhere.
    auto drags = std::move (pendingDrags);
    // A moved-from map has no guaranteed content, hence the clear. Looping over the local map lets
    // an answer begin a new drag without disturbing the iteration.
    pendingDrags.clear();
    for (auto& [id, answer] : drags)
        answer (false);
}

void WebBrowserComponent::startFileDrag (const juce::File& file, std::function<void (bool began)> answer)
{
    const auto id = nextDragId++;
    pipe::FrameWriter frame ((uint8_t) pipe::ToHelper::startDrag);
    frame.u32 (id).text (file.getFullPathName().toStdString());
    // The checks run left to right, so nothing is sent without a file or an embedded window. A
    // refused drag is answered immediately and never enters pendingDrags.
    if (file == juce::File() || embed == nullptr || ! helper.send (frame.take()))
    {
        answer (false);
        return;
    }
    pendingDrags[id] = std::move (answer);
}

//==============================================================================
void WebBrowserComponent::helperFrameReceived (const std::string& body)
{
    pipe::FrameReader in (body);
    switch ((pipe::ToEditor) in.kind())
    {
        case pipe::ToEditor::plugReady:
        {
            uint64_t windowId = 0;
            // Here and in the cases below, a frame too short for its fields is ignored rather than
            // acted on with default values.
            if (in.u64 (windowId))
                plugReady ((unsigned long) windowId);
            break;
        }
        case pipe::ToEditor::pageMessage:
        {
            std::string json;
            if (in.text (json))
                pageMessageReceived (json);
            break;
        }
        case pipe::ToEditor::resourceRequest:
        {
            uint32_t id = 0;
            std::string path;
            if (in.u32 (id) && in.text (path))
                resourceRequested (id, juce::String::fromUTF8 (path.data(), (int) path.size()));
            break;
        }
        case pipe::ToEditor::evaluated:
        {
            uint32_t id = 0;
            uint8_t ok = 0;
            std::string text;
            if (! (in.u32 (id) && in.u8 (ok) && in.text (text)))
                break;
            auto it = pendingEvaluations.find (id);
            // An id that is no longer pending, such as one already answered, is ignored.
            if (it == pendingEvaluations.end())
                break;
            auto callback = std::move (it->second);
            pendingEvaluations.erase (it);
            const auto s = juce::String::fromUTF8 (text.data(), (int) text.size());
            EvaluationResult result;
            result.ok = ok != 0;
            // The text field has two meanings: with ok = 1 and text "42" the value becomes 42,
            // while with ok = 0 the text is the error message. fromString is used because
            // JSON::parse accepts only objects and arrays, and a script may yield a bare number or
            // string.
            if (result.ok)
                result.value = juce::JSON::fromString (s);
            else
                result.error = s;
            callback (result);
            break;
        }
        case pipe::ToEditor::dragBegun:
        {
            uint32_t id = 0;
            uint8_t began = 0;
            if (! (in.u32 (id) && in.u8 (began)))
                break;
            auto it = pendingDrags.find (id);
            if (it == pendingDrags.end())
                break;
            auto answer = std::move (it->second);
            pendingDrags.erase (it);
            answer (began != 0);
            break;
        }
        case pipe::ToEditor::loaded:
        {
            std::string url;
            if (in.text (url) && onPageLoaded)
                onPageLoaded (juce::String::fromUTF8 (url.data(), (int) url.size()));
            break;
        }
        case pipe::ToEditor::refused:
        {
            std::string url;
            if (in.text (url) && onNavigationRefused)
                onNavigationRefused (juce::String::fromUTF8 (url.data(), (int) url.size()));
            break;
        }
        default:
            break;
    }
}

// Waiting callbacks hear of the failure before any restart. The counter rises at every call, even
// when a hidden page prevents the restart: with maxRestarts at 3, the calls that see 0, 1 and 2
// may restart and the fourth does not.
void WebBrowserComponent::helperEnded()
{
    embed.reset();
    helper.stop();

    auto waiting = std::move (pendingEvaluations);
    pendingEvaluations.clear();
    for (auto& [id, callback] : waiting)
        if (callback)
            callback ({ false, {}, "the web view has gone" });
    answerPendingDrags();

    // The helper died under the page (a crash, a killed process): bring the page back,
    // but only a few times, so a helper that cannot run does not restart for ever.
    if (unexpectedEnds++ < maxRestarts && (isVisible() || options.getKeepsPageLoadedWhenBrowserIsHidden()))
        startHelper();
    repaint();
}

void WebBrowserComponent::pageMessageReceived (const std::string& json) { deliverPageMessage (options, json); }

void WebBrowserComponent::resourceRequested (uint32_t requestId, const juce::String& path)
{
    std::optional<Resource> resource;
    if (const auto& provider = options.getResourceProvider())
        resource = provider (path);

    pipe::FrameWriter frame ((uint8_t) pipe::ToHelper::resource);
    // The frame has the same four fields either way: id, found flag, MIME type, bytes. With no
    // provider or an empty result the flag is 0 and the last two are empty, so the request still
    // gets its answer.
    frame.u32 (requestId).u8 (resource.has_value() ? 1 : 0);
    if (resource.has_value())
        frame.text (resource->mimeType.toStdString())
            .text (reinterpret_cast<const char*> (resource->data.data()), resource->data.size());
    else
        frame.text (std::string()).text (std::string());
    helper.send (frame.take());
}

void WebBrowserComponent::plugReady (unsigned long windowId)
{
    // The two flags let the embedded window take keyboard focus but not resize this component.
    embed = std::make_unique<juce::XEmbedComponent> (windowId, true, false);
    addAndMakeVisible (*embed);
    // Any earlier resized() call found no window to size, so the bounds are set here.
    embed->setBounds (getLocalBounds());
    if (isShowing())
        embed->grabKeyboardFocus();
}

//==============================================================================
void WebBrowserComponent::paint (juce::Graphics&) {}

void WebBrowserComponent::resized()
{
    if (embed != nullptr)
        embed->setBounds (getLocalBounds());
}

void WebBrowserComponent::visibilityChanged()
{
    if (options.getKeepsPageLoadedWhenBrowserIsHidden())
        return;

    // Without keep-loaded, a hidden page is unloaded and comes back fresh when shown.
    if (! isVisible() && helper.isRunning())
    {
        // Same order as in the destructor: the window goes before the process that fills it.
        embed.reset();
        helper.stop();
        answerPendingDrags();
    }
    else if (isVisible() && ! helper.isRunning() && ! failedToStart)
    {
        // Loads currentUrl again; the window itself follows later, with plugReady.
        startHelper();
    }
}

void WebBrowserComponent::focusGained (FocusChangeType)
{
    // Keys go to the page: focus passes on into the embedded window.
    if (embed != nullptr)
        embed->grabKeyboardFocus();
}
} // namespace webview
