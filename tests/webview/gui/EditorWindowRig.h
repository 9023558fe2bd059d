/*
 * Puts the plug-in's editor on screen for the lifetime of one test and turns the page's
 * asynchronous answers into plain return values. The constructor builds the editor from the
 * processor and then the window around it; waitForReady and evaluate pump the message loop until
 * the page has answered, so they belong on the message thread.
 */
#pragma once

#include "GuiSupport.h"
#include "Editor/PluginEditor.h"
#include "WebView/WebBrowserComponent.h"

#include <memory>
#include <optional>

/** The processor and the editor it creates, shown in a window as a host would. */
struct EditorWindowRig
{
    EditorWindowRig()
    {
        editor.reset (dynamic_cast<TarovinEditor*> (proc.createEditor()));
        window = std::make_unique<juce::DocumentWindow> ("Tarovin Instrument", juce::Colours::black, 0);
        window->setUsingNativeTitleBar (true);
        // The window only borrows the editor, which the unique_ptr keeps owning; true makes the
        // window follow the editor's size.
        window->setContentNonOwned (editor.get(), true);
        window->setTopLeftPosition (20, 20);
        window->setVisible (true);
        window->toFront (true);
    }

    ~EditorWindowRig()
    {
        // The window goes first because it still refers to the editor as its content.
        window = nullptr;
        editor = nullptr;
    }

    webview::WebBrowserComponent* browser()
    {
        return editor != nullptr ? dynamic_cast<webview::WebBrowserComponent*> (&editor->getPageView()) : nullptr;
    }

    bool waitForReady (int timeoutMs = 20000)
    {
        return guitest::pumpUntil ([this] { return editor->isPageReady(); }, timeoutMs);
    }

    juce::var evaluate (const juce::String& script, int timeoutMs = 10000)
    {
        // Shared with the callback: an answer that comes after the wait gave up lands here.
        auto result = std::make_shared<std::optional<webview::WebBrowserComponent::EvaluationResult>>();
        browser()->evaluateJavascript (script, [result] (const auto& r) { *result = r; });
        guitest::pumpUntil ([&] { return result->has_value(); }, timeoutMs);
        // A timeout and a failed script both give a void var, which reads as 0 or an empty string.
        return result->has_value() && (*result)->ok ? (*result)->value : juce::var();
    }

    TarovinProcessor proc;
    std::unique_ptr<TarovinEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
};
