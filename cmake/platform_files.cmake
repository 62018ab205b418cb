# The layers of each system are told apart by file name: wine_*, posix_* and host_path.* serve a
# Wine prefix on Linux, win32_* serve Windows itself. Every other file builds for both.
function(kvn_keep_platform_files list_var)
  if(WIN32)
    list(FILTER ${list_var} EXCLUDE REGEX "/(wine_|posix_|host_path)[^/]*$")
  else()
    list(FILTER ${list_var} EXCLUDE REGEX "/win32_[^/]*$")
  endif()
  set(${list_var} ${${list_var}} PARENT_SCOPE)
endfunction()
