include(${CMAKE_SOURCE_DIR}/cmake/VorelTables.cmake)

# Turns Content/GameLiterals.txt into the header that names its entries: enum GameLiteral, each
# entry's value being its literal index (its place among the entries).
function(vorel_generate_game_literal_ids table header)
  vorel_table_entries(${table} lines)
  set(body "")
  set(index 0)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^[A-Za-z0-9_]+" name "${line}")
    string(APPEND body "    ${name} = ${index},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  set(text "#pragma once\n// Generated from Content/GameLiterals.txt; do not edit.\n#include <cstdint>\n\nenum GameLiteral : uint32_t\n{\n${body}    kGameLiteralCount = ${index},\n};\n")
  vorel_write_if_changed(${header} "${text}")
endfunction()
