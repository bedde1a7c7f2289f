# Runs at install time: copies a given whisper-cli into <Whisper folder>/bin, the whisper and ggml shared
# libraries it loads into <Whisper folder>/lib, and the ggml backend libraries found beside it into
# <Whisper folder>/libexec; the application hands those two folders to the tool when it runs it.
function(quorvane_bundle_whisper tool whisper_folder)
  if(NOT EXISTS "${tool}")
    message(FATAL_ERROR "QUORVANE_BUNDLED_WHISPER: ${tool} does not exist")
  endif()
  get_filename_component(tool_folder "${tool}" DIRECTORY)
  file(INSTALL "${tool}" DESTINATION "${whisper_folder}/bin" RENAME whisper-cli
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

  # Only the tool's own libraries travel with it; the system's (libc, libstdc++, ...) stay the system's.
  file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES "${tool}"
    RESOLVED_DEPENDENCIES_VAR libraries
    UNRESOLVED_DEPENDENCIES_VAR missing
    DIRECTORIES "${tool_folder}" "${tool_folder}/../lib" "${tool_folder}/../lib64"
    PRE_INCLUDE_REGEXES "whisper" "ggml"
    PRE_EXCLUDE_REGEXES ".*")
  if(missing)
    message(FATAL_ERROR "QUORVANE_BUNDLED_WHISPER: libraries of ${tool} not found: ${missing}")
  endif()
  if(libraries)
    file(INSTALL ${libraries} DESTINATION "${whisper_folder}/lib" FOLLOW_SYMLINK_CHAIN)
  endif()

  # Backends that ggml loads at run time are no link dependency; builds that load them put them beside the tool.
  file(GLOB backends "${tool_folder}/libggml-*.so")
  if(backends)
    file(INSTALL ${backends} DESTINATION "${whisper_folder}/libexec")
  endif()
endfunction()
