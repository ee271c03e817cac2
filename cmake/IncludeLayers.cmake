# The include rule's graph: an include of "X/..." in a file of the library L under src/ is
# allowed only when L links X, directly or through other libraries. Every library adds src/
# as include directory, so the compiler does not hold to this; tests/layers checks it from
# the file written here, taken from CMake's own target graph once every target is defined.
#
# Each line of the file is one fact, its fields separated by tabs:
#   target <name> <type> <folder>      a target defined under src/; folder is its source
#                                      directory relative to src/ (Form1, cli, cli/png)
#   source <name> <absolute path>      a file in the target's SOURCES, headers included
#   link <name> <name>...              the target's link closure: itself and every target
#                                      of the project that it links, directly or through
#                                      others, PUBLIC or PRIVATE

set(KVASTRA_INCLUDE_LAYERS_FILE ${CMAKE_BINARY_DIR}/include-layers.txt)

# The targets defined in dir and in the directories below it.
function(_kvastra_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _kvastra_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The project's own targets among a LINK_LIBRARIES value: $<LINK_ONLY:x> unwrapped, aliases
# resolved; imported targets, plain library names, other generator expressions and the
# markers CMake puts around items linked from another directory (::@...) left out.
function(_kvastra_linked_targets items out)
  set(result "")
  foreach(item IN LISTS items)
    if(item MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
      set(item ${CMAKE_MATCH_1})
    endif()
    if(item MATCHES "^::@" OR item MATCHES "\\$<" OR NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(NOT imported)
      list(APPEND result ${item})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The target itself and every project target that it links, directly or through others.
function(_kvastra_link_closure target out)
  set(closure ${target})
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(items ${current} LINK_LIBRARIES)
    if(NOT items)
      continue()
    endif()
    _kvastra_linked_targets("${items}" linked)
    foreach(next IN LISTS linked)
      if(NOT next IN_LIST closure)
        list(APPEND closure ${next})
        list(APPEND pending ${next})
      endif()
    endforeach()
  endwhile()
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# Writes KVASTRA_INCLUDE_LAYERS_FILE. Call it once, after the last add_subdirectory() that
# defines a target under src/.
function(kvastra_write_include_layers)
  set(src ${CMAKE_SOURCE_DIR}/src)
  _kvastra_targets_below(${CMAKE_SOURCE_DIR} all_targets)
  set(text "")
  foreach(target IN LISTS all_targets)
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    cmake_path(IS_PREFIX src ${dir} NORMALIZE under_src)
    if(type STREQUAL "UTILITY" OR NOT under_src OR dir STREQUAL src)
      continue()
    endif()
    cmake_path(RELATIVE_PATH dir BASE_DIRECTORY ${src} OUTPUT_VARIABLE folder)
    string(APPEND text "target\t${target}\t${type}\t${folder}\n")

    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      set(sources "")
    endif()
    get_target_property(binary_dir ${target} BINARY_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<")
        continue()
      endif()
      # A relative source is looked for in the target's source directory first, then in
      # its build directory, as CMake does.
      if(NOT IS_ABSOLUTE ${source})
        if(EXISTS ${dir}/${source})
          set(source ${dir}/${source})
        else()
          set(source ${binary_dir}/${source})
        endif()
      endif()
      cmake_path(NORMAL_PATH source)
      string(APPEND text "source\t${target}\t${source}\n")
    endforeach()

    _kvastra_link_closure(${target} closure)
    list(JOIN closure "\t" closure)
    string(APPEND text "link\t${target}\t${closure}\n")
  endforeach()
  # Written only when it changes, so that a configure run that changes nothing leaves it be.
  set(previous "")
  if(EXISTS ${KVASTRA_INCLUDE_LAYERS_FILE})
    file(READ ${KVASTRA_INCLUDE_LAYERS_FILE} previous)
  endif()
  if(NOT text STREQUAL previous)
    file(WRITE ${KVASTRA_INCLUDE_LAYERS_FILE} "${text}")
  endif()
endfunction()
