#pragma once

#include <juce_core/juce_core.h>

/** The user's two settings files, shared by every instance of either edition: the
    presets saved from the page and the last settings a new instance starts from.
    The page owns their content; these functions only check, store and return text.
    Nothing is cached: every read and write goes to the file afresh, since another
    instance may have written it meanwhile. */
namespace settings
{
/** The per-user support folder (not created): the settings root's "Tarovin" (see
    userfolders::settingsRoot). */
juce::File supportDir();
juce::File presetsFile();
juce::File lastFile();

/** The text for "init": the file's text when it exists as a file, else "[]". */
juce::String presetsText();
/** The text for "init": the file's text when it exists as a file, else empty. */
juce::String lastSettingsText();

enum class WriteResult
{
    refused,   // too long, or not JSON of the right kind: the file is untouched
    unchanged, // the file already holds this text
    written,
    failed // the folder or the file could not be written; the old file stays
};

/** Stores a JSON array text of at most 7,999,999 characters, always rewriting the file. */
WriteResult writePresets (const juce::String& json);
/** Stores a JSON object text of at most 99,999 characters, only when it differs from the file's. */
WriteResult writeLastSettings (const juce::String& json);

/** The toasts for a write that failed: the file kept its old content. */
constexpr const char* presetsFailedText = "Couldn't save your presets.";
constexpr const char* lastSettingsFailedText = "Couldn't save your last settings.";

constexpr int maxPresetsChars = 7999999;
constexpr int maxLastSettingsChars = 99999;
} // namespace settings
