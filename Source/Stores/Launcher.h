#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/** Opening a folder or file for the user without a shell.

    JUCE's File::startAsProcess and revealToUser run "/bin/sh -c" with the path put
    into the command text, so a folder named $(touch x) or with quotes would run
    commands. Here the opener gets the path as one argument of its own and no shell
    ever reads it. Every place that shows the user a folder or file goes through here. */
namespace launcher
{
/** The system's opener: "xdg-open" (looked up on PATH), "open" on macOS. */
const char* opener();

/** Starts program (looked up on PATH when it has no "/") with each of args as one
    argument, in a session of its own, with default signals, stdin from /dev/null and
    none of the host's other open files. The child's id, or -1 when it could not start;
    the caller waits for it. */
pid_t start (const juce::String& program, const juce::StringArray& args);

/** Opens the folder or file with the system's opener; its ending is collected later on
    the message thread, so no finished opener is left behind. False when the opener
    could not start. */
bool openForUser (const juce::File& fileOrFolder);

/** The same for an address ("https://…") or an absolute path as text; a text that
    starts with "-", which the opener would take for an option, is refused. */
bool openForUser (const juce::String& addressOrPath);

/** Shows a folder, or the folder that holds a file, in the system's file browser. */
bool reveal (const juce::File& fileOrFolder);
} // namespace launcher
