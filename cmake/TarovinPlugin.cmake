# One plug-in edition per call: both share every source file and differ only in
# TAROVIN_INSTRUMENT. JUCE compiles the modules and our code once into the
# edition's shared-code target; every format links that.

find_package(PkgConfig REQUIRED)
# Debian's JUCE leaves out the bundled codecs, so the audio-format module links the system ones.
pkg_check_modules(TAROVIN_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)

set(TAROVIN_COMPANY "Duskvane")
set(TAROVIN_MANUFACTURER_CODE Dskv)

# The maker's web site, its domain (packages come only from it) and the team that signs
# the maker's installers. The defaults are reserved placeholders, never real addresses.
set(DUSKVANE_MAKER_SITE "https://duskvane.invalid" CACHE STRING "The maker's web site (https, no trailing slash)")
set(DUSKVANE_MAKER_DOMAIN "duskvane.invalid" CACHE STRING "The host of the maker's web site")
set(DUSKVANE_INSTALLER_TEAM "AAAAAAAAAA" CACHE STRING "Team identifier that signs the maker's installers")

if(APPLE)
    set(TAROVIN_FORMATS AU VST3 Standalone)
else()
    # Audio Units exist only on macOS.
    set(TAROVIN_FORMATS LV2 VST3 Standalone)
endif()

# Every source of the processor and editor side; new files join without editing this list.
file(GLOB TAROVIN_PLUGIN_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/Source/Common/*.cpp
    ${CMAKE_SOURCE_DIR}/Source/Processor/*.cpp
    ${CMAKE_SOURCE_DIR}/Source/Editor/*.cpp
    ${CMAKE_SOURCE_DIR}/Source/WebView/*.cpp
    ${CMAKE_SOURCE_DIR}/Source/Stores/*.cpp
    ${CMAKE_SOURCE_DIR}/Source/Update/*.cpp)

function(tarovin_add_edition target)
    cmake_parse_arguments(ED "" "PRODUCT_NAME;INSTRUMENT;PLUGIN_CODE" "" ${ARGN})
    string(TOLOWER "${ED_PRODUCT_NAME}" slug)
    string(REPLACE " " "-" slug "${slug}")
    set(lv2uri "urn:duskvane:${slug}")

    if(ED_INSTRUMENT)
        set(kind_args IS_SYNTH TRUE NEEDS_MIDI_INPUT TRUE NEEDS_MIDI_OUTPUT FALSE IS_MIDI_EFFECT FALSE
            VST3_CATEGORIES Instrument Synth
            AU_MAIN_TYPE kAudioUnitType_MusicDevice)
        set(instrument_flag 1)
    else()
        set(kind_args IS_SYNTH FALSE NEEDS_MIDI_INPUT TRUE NEEDS_MIDI_OUTPUT TRUE IS_MIDI_EFFECT TRUE
            VST3_CATEGORIES Fx Tools
            AU_MAIN_TYPE kAudioUnitType_MIDIProcessor)
        set(instrument_flag 0)
    endif()

    juce_add_plugin(${target}
        PRODUCT_NAME "${ED_PRODUCT_NAME}"
        COMPANY_NAME "${TAROVIN_COMPANY}"
        BUNDLE_ID "org.duskvane.${slug}"
        MANUFACTURER_CODE ${TAROVIN_MANUFACTURER_CODE}
        PLUGIN_CODE ${ED_PLUGIN_CODE}
        VERSION ${PROJECT_VERSION}
        FORMATS ${TAROVIN_FORMATS}
        LV2URI "${lv2uri}"
        EDITOR_WANTS_KEYBOARD_FOCUS TRUE
        COPY_PLUGIN_AFTER_BUILD FALSE
        # The update service fetches its feed over HTTPS through JUCE's curl backend.
        NEEDS_CURL TRUE
        ${kind_args})

    target_sources(${target} PRIVATE ${TAROVIN_PLUGIN_SOURCES})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/Source)

    target_compile_definitions(${target} PUBLIC
        TAROVIN_INSTRUMENT=${instrument_flag}
        TAROVIN_VERSION="${PROJECT_VERSION}"
        # Debian's JUCE writes the product name as the LV2 URI; ours must win.
        JucePlugin_LV2URI="${lv2uri}"
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        DUSKVANE_MAKER_SITE="${DUSKVANE_MAKER_SITE}"
        DUSKVANE_MAKER_DOMAIN="${DUSKVANE_MAKER_DOMAIN}"
        DUSKVANE_INSTALLER_TEAM="${DUSKVANE_INSTALLER_TEAM}"
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=1)

    target_link_libraries(${target}
        PRIVATE
            juce::juce_audio_utils
            juce::juce_audio_processors
            juce::juce_gui_extra
            juce::juce_cryptography
            PkgConfig::TAROVIN_CODECS
        PUBLIC
            tarovin_arpcore
            juce::juce_recommended_config_flags)
    # No link-time optimisation: every test that links an edition would redo it over all of JUCE.
    foreach(lib tarovin_synth tarovin_listener tarovin_page_data)
        if(TARGET ${lib})
            target_link_libraries(${target} PUBLIC ${lib})
        endif()
    endforeach()

    # An unresolved symbol must fail the link, not the host's dlopen.
    foreach(fmt VST3 LV2 Standalone)
        if(TARGET ${target}_${fmt})
            target_link_options(${target}_${fmt} PRIVATE -Wl,--no-undefined)
        endif()
    endforeach()

    if(TARGET ${target}_LV2)
        # Our LV2 glue exports the entry point the host calls and hands on to JUCE's,
        # compiled under another name, reading the host's bar grid on the way.
        target_sources(${target}_LV2 PRIVATE ${CMAKE_SOURCE_DIR}/Source/Lv2/Lv2PositionGlue.cpp)
        target_compile_definitions(${target}_LV2 PRIVATE lv2_descriptor=tarovin_juce_lv2_descriptor)
        if(ED_INSTRUMENT)
            set(midi_plugin OFF)
        else()
            set(midi_plugin ON)
        endif()
        get_target_property(lv2_dir ${target}_LV2 LIBRARY_OUTPUT_DIRECTORY)
        add_custom_command(TARGET ${target}_LV2 POST_BUILD
            COMMAND ${CMAKE_COMMAND} -DTTL=${lv2_dir}/dsp.ttl -DMIDI_PLUGIN=${midi_plugin}
                    -DMANIFEST=${lv2_dir}/manifest.ttl "-DPRODUCT_NAME=${ED_PRODUCT_NAME}"
                    -P ${CMAKE_SOURCE_DIR}/cmake/FixLv2Ttl.cmake
            VERBATIM)
    endif()

    # Parts of the build that ship files beside each format (the web-view helper) hook in here.
    if(COMMAND tarovin_attach_to_edition)
        tarovin_attach_to_edition(${target})
    endif()

    # Tests and the host-load check find each built bundle through these.
    set_property(GLOBAL APPEND PROPERTY TAROVIN_EDITIONS ${target})
endfunction()
