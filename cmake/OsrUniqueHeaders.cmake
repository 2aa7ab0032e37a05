# Headers are included by their file name alone: each library puts its folders on the include
# path of everything that links it. Two headers of one name would let an include take
# whichever folder comes first, so the configuration stops when two headers of the project
# share a name. Build folders (build*, any folder holding a CMakeCache.txt) and hidden folders
# are left out. A header added later runs the check again at the next build.
function(osr_check_unique_header_names)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/*)
  set(headers "")
  foreach(entry IN LISTS entries)
    set(folder ${PROJECT_SOURCE_DIR}/${entry})
    if(NOT IS_DIRECTORY ${folder} OR entry MATCHES "^(build|\\.)" OR EXISTS ${folder}/CMakeCache.txt)
      continue()
    endif()
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${folder}/*.h ${folder}/*.hpp)
    list(APPEND headers ${found})
  endforeach()

  cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${CMAKE_BINARY_DIR} NORMALIZE binary_inside)
  if(binary_inside)
    cmake_path(RELATIVE_PATH CMAKE_BINARY_DIR BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE binary_folder)
  endif()

  set(names "")
  foreach(header IN LISTS headers)
    if(binary_inside AND header MATCHES "^${binary_folder}/")
      continue()
    endif()
    cmake_path(GET header FILENAME name)
    list(APPEND names ${name})
    list(APPEND "paths_of_${name}" ${header})
  endforeach()
  list(REMOVE_DUPLICATES names)

  set(report "")
  foreach(name IN LISTS names)
    list(LENGTH "paths_of_${name}" count)
    if(count GREATER 1)
      list(SORT "paths_of_${name}")
      list(JOIN "paths_of_${name}" "\n    " paths)
      string(APPEND report "  ${name}:\n    ${paths}\n")
    endif()
  endforeach()
  if(report)
    message(FATAL_ERROR "Two or more headers share a name:\n${report}"
      "Headers are included by their file name alone, so each name may be used once in the "
      "project: rename all but one of each, for instance after the program they belong to.")
  endif()
endfunction()
