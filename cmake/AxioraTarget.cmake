# Helpers for the deliverables.

# axiora_export_map(<target> <version-script>)
# Exports exactly the names in the version script and binds the library's own
# calls to its own definitions, so two builds of one source can share a process.
function(axiora_export_map target script)
  target_link_options(${target} PRIVATE
    "LINKER:--version-script=${script}" "LINKER:-Bsymbolic" "LINKER:--no-undefined")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# axiora_write_version_script(<file> <name>...)
# Writes a version script that exports exactly the given names.
function(axiora_write_version_script file)
  set(body "{\n  global:\n")
  foreach(name IN LISTS ARGN)
    string(APPEND body "    ${name};\n")
  endforeach()
  string(APPEND body "  local: *;\n};\n")
  file(WRITE ${file}.in "${body}")
  configure_file(${file}.in ${file} COPYONLY)
endfunction()
