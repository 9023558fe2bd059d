# Builds the embedded page with the page toolchain in ui/ (handing it the project
# version for its label) and embeds its four files in
# a binary-data library that both editions link (resources index_html,
# duskvanelooks_js, duskvanelooks_css, duskvaneupdate_js in namespace PageData).

set(TAROVIN_UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(TAROVIN_PAGE_DIR ${CMAKE_BINARY_DIR}/page)

find_program(TAROVIN_NODE node)
find_program(TAROVIN_NPM npm)
if(NOT TAROVIN_NODE OR NOT TAROVIN_NPM)
    message(FATAL_ERROR "Building the embedded page needs Node.js and npm (node and npm on PATH): "
                        "install the Debian packages nodejs and npm, or run scripts/setup.sh")
endif()

if(NOT EXISTS ${TAROVIN_UI_DIR}/build.mjs)
    message(FATAL_ERROR "The page toolchain ${TAROVIN_UI_DIR}/build.mjs is missing")
endif()

if(NOT EXISTS ${TAROVIN_UI_DIR}/node_modules)
    message(STATUS "Installing the page's npm packages (npm ci in ui/)")
    execute_process(COMMAND ${TAROVIN_NPM} ci --no-audit --no-fund --loglevel=error
                    WORKING_DIRECTORY ${TAROVIN_UI_DIR}
                    RESULT_VARIABLE npm_result)
    if(NOT npm_result EQUAL 0)
        message(FATAL_ERROR "npm ci in ${TAROVIN_UI_DIR} failed (${npm_result})")
    endif()
endif()

file(GLOB_RECURSE TAROVIN_PAGE_INPUTS CONFIGURE_DEPENDS
    ${TAROVIN_UI_DIR}/src/*.js
    ${TAROVIN_UI_DIR}/src/*.mjs
    ${TAROVIN_UI_DIR}/src/*.css
    ${TAROVIN_UI_DIR}/shared/*
    # The embedded faces (the lockfile names their packages' versions).
    ${TAROVIN_UI_DIR}/node_modules/@fontsource/*/files/*-latin-*-normal.woff2)

set(TAROVIN_PAGE_FILES
    ${TAROVIN_PAGE_DIR}/index.html
    ${TAROVIN_PAGE_DIR}/duskvane-looks.js
    ${TAROVIN_PAGE_DIR}/duskvane-looks.css
    ${TAROVIN_PAGE_DIR}/duskvane-update.js)

# JUCE wants the files to exist when it sets up the binary data, so the page is built
# once now; the command below rebuilds it whenever a page source changes.
execute_process(COMMAND ${TAROVIN_NODE} ${TAROVIN_UI_DIR}/build.mjs --out ${TAROVIN_PAGE_DIR}
                        --version ${PROJECT_VERSION}
                WORKING_DIRECTORY ${TAROVIN_UI_DIR}
                RESULT_VARIABLE page_result)
if(NOT page_result EQUAL 0)
    message(FATAL_ERROR "Building the embedded page failed (node ui/build.mjs --out ${TAROVIN_PAGE_DIR})")
endif()

add_custom_command(
    OUTPUT ${TAROVIN_PAGE_FILES}
    COMMAND ${TAROVIN_NODE} ${TAROVIN_UI_DIR}/build.mjs --out ${TAROVIN_PAGE_DIR} --version ${PROJECT_VERSION}
    DEPENDS ${TAROVIN_UI_DIR}/build.mjs ${TAROVIN_UI_DIR}/index.html ${TAROVIN_UI_DIR}/package-lock.json ${TAROVIN_PAGE_INPUTS}
    WORKING_DIRECTORY ${TAROVIN_UI_DIR}
    COMMENT "Building the embedded page"
    VERBATIM)

juce_add_binary_data(tarovin_page_data
    HEADER_NAME PageData.h
    NAMESPACE PageData
    SOURCES ${TAROVIN_PAGE_FILES})
set_target_properties(tarovin_page_data PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The binary data step reads the built files without naming the command that makes
# them, so without this target a changed page source would not reach the plug-in
# until the next configure.
add_custom_target(tarovin_page DEPENDS ${TAROVIN_PAGE_FILES})
add_dependencies(tarovin_page_data tarovin_page)

# JUCE's binary-data step depends only on its list of input names, so a rebuilt page
# would not be embedded again until the next configure; it is made to depend on the
# page files too (JUCE names its first output this way).
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_tarovin_page_data/JuceLibraryCode/BinaryData1.cpp
    APPEND
    DEPENDS ${TAROVIN_PAGE_FILES})
