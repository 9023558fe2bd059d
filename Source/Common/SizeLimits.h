#pragma once

#include <cstddef>

/** How much page text the plug-in takes in and keeps. Measured with
    bench/page/sync-size-bench.mjs: the largest "sync" the page can send (every slot at
    the processor's 2048-event cap with the widest numbers, a page state filled to the
    limits the page keeps) is 2.4 MiB, and a "savePresets" at its 7,999,999-character
    limit 9.3 MiB. Anything larger is refused with a message to the page, before it is
    parsed, so a runaway page cannot fill the host's memory or its project files. */
namespace sizelimits
{
/** The largest page message (the JSON text of one event) that is read at all. */
constexpr size_t maxPageMessageBytes = 12 * 1024 * 1024;

/** The largest "sync" data, as its one-line JSON, that is played and kept in the
    plug-in's state; a stored state holding more restores without it. */
constexpr size_t maxSyncBytes = 4 * 1024 * 1024;

/** The text the page shows when something it sent was too large to keep. */
constexpr const char* tooLargeText = "That change was too large for the plug-in to keep, so it was not saved.";
} // namespace sizelimits
