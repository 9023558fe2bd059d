#include "PluginEditor.h"

// The page's commands, each a "fromUi" object whose "type" names it. Types are
// compared exactly; an unknown or missing type does nothing.
void TarovinEditor::handleUi (const juce::var& message)
{
    const auto type = message.getProperty ("type", {}).toString();

    if (type == "ready")
    {
        pageReady = true;
        lastCaptureKey = -1;
        sendInit();
        return;
    }
}
