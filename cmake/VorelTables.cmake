# Helpers for the text tables of Content/ that the build turns into headers.

# The lines of a table that carry entries: comment lines ("#") and empty lines are left out.
function(vorel_table_entries table out)
  file(STRINGS ${table} lines)
  set(entries "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line STREQUAL "")
      continue()
    endif()
    # Keep a semicolon inside a line from splitting it into two entries.
    string(REPLACE ";" "\\;" line "${line}")
    list(APPEND entries "${line}")
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# Writes a generated header only when its text changed, so that its users are not rebuilt.
function(vorel_write_if_changed header text)
  if(EXISTS ${header})
    file(READ ${header} previous)
  endif()
  if(NOT previous STREQUAL text)
    file(WRITE ${header} "${text}")
  endif()
endfunction()
