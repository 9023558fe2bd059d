# Run after JUCE's LV2 helper has written the bundle's Turtle files: marks the MIDI effect
# as an LV2 MIDI plug-in, drops the maintainer's empty homepage and mail links (they
# resolve to the file itself in every host), names the one preset JUCE declares for the
# default program (hosts list it nameless otherwise), and declares the instrument's
# "Sidechain" input group as a side chain, not as the main input, so hosts route it as one.
file(READ "${TTL}" text)
if(MIDI_PLUGIN)
    string(REPLACE "\ta lv2:Plugin ;" "\ta lv2:MIDIPlugin ;" text "${text}")
endif()
string(REPLACE "\t\tfoaf:homepage <> ;\n" "" text "${text}")
string(REPLACE "\t\tfoaf:mbox <> ;\n" "" text "${text}")

# JUCE names its groups input_group_N and output_group_N in bus order; the side chain is
# the instrument's only input bus.
if(text MATCHES "plug:input_group_1\n\ta pg:InputGroup ;\n\tlv2:name \"Sidechain\" ;\n")
    string(REPLACE "plug:input_group_1\n\ta pg:InputGroup ;\n\tlv2:name \"Sidechain\" ;\n"
                   "plug:input_group_1\n\ta pg:InputGroup ;\n\tlv2:name \"Sidechain\" ;\n\tpg:sideChainOf plug:output_group_1 ;\n"
                   text "${text}")
    string(REPLACE "\tpg:mainInput plug:input_group_1 ;\n" "" text "${text}")
    string(REPLACE "\t\tpg:group plug:input_group_1 ;\n"
                   "\t\tpg:group plug:input_group_1 ;\n\t\tlv2:portProperty lv2:isSideChain ;\n" text "${text}")
endif()
file(WRITE "${TTL}" "${text}")

if(MANIFEST)
    file(READ "${MANIFEST}" manifest)
    string(REPLACE "\trdfs:label \"\" ;" "\trdfs:label \"${PRODUCT_NAME}\" ;" manifest "${manifest}")
    file(WRITE "${MANIFEST}" "${manifest}")
endif()
