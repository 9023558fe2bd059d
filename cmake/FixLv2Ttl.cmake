# Run after JUCE's LV2 helper has written dsp.ttl: marks the MIDI effect as an LV2
# MIDI plug-in and drops the maintainer's empty homepage and mail links, which
# resolve to the file itself in every host.
file(READ "${TTL}" text)
if(MIDI_PLUGIN)
    string(REPLACE "\ta lv2:Plugin ;" "\ta lv2:MIDIPlugin ;" text "${text}")
endif()
string(REPLACE "\t\tfoaf:homepage <> ;\n" "" text "${text}")
string(REPLACE "\t\tfoaf:mbox <> ;\n" "" text "${text}")
file(WRITE "${TTL}" "${text}")
