# Builds the embedded factory bank from the preset files under PRESET_DIR.
#
#   cmake -DPRESET_DIR=<folder> -DOUTPUT=<bank file> -P MakeFactoryBank.cmake
#
# The bank is one XML document: root "programs", one child per preset file, in sorted path
# order. Each child is the file's own root element with two attributes added in front:
# "presetName" (the file name without extension) and "path" (the file's path relative to
# PRESET_DIR with "/" between folders). The plug-in unpacks each child to PRESET_DIR's layout
# inside the user's preset folder on a first start.
cmake_minimum_required(VERSION 3.22)

if(NOT PRESET_DIR OR NOT OUTPUT)
    message(FATAL_ERROR "MakeFactoryBank.cmake needs PRESET_DIR and OUTPUT")
endif()

set(extension "vekvornex")
file(GLOB_RECURSE presets RELATIVE "${PRESET_DIR}" "${PRESET_DIR}/*.${extension}")
list(SORT presets)

function(escape_attribute text out)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    string(REPLACE "\"" "&quot;" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(bank "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<programs>\n")
set(count 0)
foreach(relative IN LISTS presets)
    file(READ "${PRESET_DIR}/${relative}" document)
    # Drop the XML declaration and the blank space before the root element.
    string(REGEX REPLACE "^[ \t\r\n]*<\\?xml[^?]*\\?>" "" document "${document}")
    string(REGEX REPLACE "^[ \t\r\n]+" "" document "${document}")
    string(REGEX REPLACE "[ \t\r\n]+$" "" document "${document}")
    string(REGEX REPLACE "\r\n" "\n" document "${document}")
    if(NOT document MATCHES "^<[vV][eE][kK][ \t\r\n>]")
        message(FATAL_ERROR "${relative}: root element must be \"vek\"")
    endif()
    if(document MATCHES "^<[^>]*(presetName|[ \t\n]path)=")
        message(FATAL_ERROR "${relative}: the root element must not carry presetName or path itself")
    endif()

    get_filename_component(name "${relative}" NAME_WLE)
    escape_attribute("${name}" name)
    escape_attribute("${relative}" path)
    string(REGEX REPLACE "^<([vV][eE][kK])" "<\\1 presetName=\"${name}\" path=\"${path}\"" document "${document}")
    string(APPEND bank "${document}\n")
    math(EXPR count "${count} + 1")
endforeach()
string(APPEND bank "</programs>\n")

if(count EQUAL 0)
    message(FATAL_ERROR "no preset files under ${PRESET_DIR}")
endif()

# Rewrite only on change, so a rebuild without preset edits does not recompile the bank.
set(previous "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" previous)
endif()
if(NOT previous STREQUAL bank)
    file(WRITE "${OUTPUT}" "${bank}")
endif()
message(STATUS "Factory bank: ${count} presets")
