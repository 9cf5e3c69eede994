# Writes a C++ header with the number of every English text under the name its entry carries, so
# that code names a text and its number is written in English.lang alone.
# cmake -DINPUT=<English.lang> -DOUTPUT=<TextIds.h> -P text_ids.cmake
#
# An entry line is #<kind><hex number>#"<text>" <name>, kind M (menu text), D (control text) or
# none (general string), read as the language table reads it. The build stops on an entry without
# a name, and on a name or a number used twice within one kind.
cmake_minimum_required(VERSION 3.16)
file(STRINGS "${INPUT}" lines REGEX "^#" ENCODING UTF-8)

set(prefix_S kText_)
set(prefix_M kMenuText_)
set(prefix_D kDialogText_)
set(constants "")
set(table "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "\r$" "" line "${line}")
  if(NOT line MATCHES "^#([MD]?)([0-9A-Fa-f]+)#\".*\"[ \t]+([A-Za-z0-9_]+)[ \t]*$")
    message(FATAL_ERROR "${INPUT}: an entry without a name after its text: ${line}")
  endif()
  set(kind "${CMAKE_MATCH_1}")
  set(number "${CMAKE_MATCH_2}")
  set(name "${CMAKE_MATCH_3}")
  if(kind STREQUAL "")
    set(kind S)
  endif()
  string(TOUPPER "${number}" number)
  # Leading zeros do not change the number the table files the text under.
  string(REGEX REPLACE "^0+([0-9A-F])" "\\1" number "${number}")
  if("${name}" IN_LIST names_${kind})
    message(FATAL_ERROR "${INPUT}: the name ${name} is given to two ${kind} entries")
  endif()
  if("${number}" IN_LIST numbers_${kind})
    message(FATAL_ERROR "${INPUT}: the ${kind} entry ${number} is there twice")
  endif()
  list(APPEND names_${kind} "${name}")
  list(APPEND numbers_${kind} "${number}")
  string(APPEND constants "constexpr uint32_t ${prefix_${kind}}${name} = 0x${number};\n")
  string(APPEND table "    {'${kind}', 0x${number}, \"${prefix_${kind}}${name}\"},\n")
endforeach()

get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
  "// Made from ${source} at build time.\n#pragma once\n\n#include <cstdint>\n\n"
  "// General strings (GetString, LangString), menu texts (GetSubMenuItem, LangMenu) and control\n"
  "// texts (GetDialogString, LangDialog), by the names their English entries carry.\n"
  "${constants}\n"
  "/// One named text: its kind ('S' general string, 'M' menu text, 'D' control text), number and name.\n"
  "struct NamedText {\n    char kind;\n    uint32_t id;\n    const char* name;\n};\n\n"
  "/// Every named text, in the order of the English file.\n"
  "inline constexpr NamedText kNamedTexts[] = {\n${table}};\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
