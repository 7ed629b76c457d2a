# One static library per source folder: the .cpp/.h files of the folder
# itself and of the SUBFOLDERS it names (parts of it, not libraries of their
# own), so adding a file needs no edit here. A folder below that is a library
# of its own has its own CMakeLists.txt and is left to it.
function(kvr_add_library name)
  cmake_parse_arguments(ARG "" "" "SUBFOLDERS;DEPENDS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(folders ${folder})
  foreach(sub IN LISTS ARG_SUBFOLDERS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
    list(APPEND folders ${folder}/${sub})
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${patterns})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  set_property(TARGET ${name} PROPERTY KVR_SOURCE_FOLDERS ${folders})
  set_property(GLOBAL APPEND PROPERTY KVR_LIBRARIES ${name})
endfunction()

# The table the include-layering test reads (scripts/check_include_layering.py):
# a line per library with its folders and the targets it links, and a line
# per other target those name, so that the links are followed through them.
# Written once the whole tree is read, when every link is known.
function(kvr_write_layering_table)
  get_property(libraries GLOBAL PROPERTY KVR_LIBRARIES)
  set(lines)
  set(seen)
  set(pending ${libraries})
  while(pending)
    list(POP_FRONT pending target)
    if(target IN_LIST seen OR NOT TARGET ${target})
      continue()
    endif()
    list(APPEND seen ${target})
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(imported)
      continue()
    endif()
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${target} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    # Names inside generator expressions, such as a whole-archive link.
    string(REGEX MATCHALL "[A-Za-z0-9_:]+" names "${links}")
    list(REMOVE_DUPLICATES names)
    set(named)
    foreach(n IN LISTS names)
      if(TARGET ${n})
        list(APPEND named ${n})
        list(APPEND pending ${n})
      endif()
    endforeach()
    get_target_property(folders ${target} KVR_SOURCE_FOLDERS)
    if(NOT folders)
      set(folders)
    endif()
    string(JOIN "," folders_text ${folders})
    string(JOIN "," links_text ${named})
    string(APPEND lines "${target}\t${folders_text}\t${links_text}\n")
  endwhile()
  file(WRITE ${PROJECT_BINARY_DIR}/include_layering.txt "${lines}")
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kvr_write_layering_table)

# The test folders whose tests need nothing but the build and a temporary
# folder (no bus, network namespace, server, network peer, outside tool or
# desktop database), so that a package build in a plain chroot runs them:
# they are labelled "standalone" (debian/rules runs that label).
set(KVR_STANDALONE_TEST_FOLDERS
  foundation platform maths maths_editors channels calibration conversion device details
  config config_checks config_document config_file config_image config_records config_telemetry config_tree
  telemetry telemetry_gauges telemetry_warnings shiftlights connections
  service_common service_units service_files service_context service_notify)

# One test executable per folder under tests/, discovered case by case.
# Every test runs headless, with its own temporary settings hives and the
# sanitizer settings compiled in (see tests/support/test_main.cpp).
# LABELS names the test passes a folder joins beyond every pass.
function(kvr_add_test_folder folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LABELS" ${ARGN})
  if(folder IN_LIST KVR_STANDALONE_TEST_FOLDERS)
    list(APPEND ARG_LABELS standalone)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target test_${folder})
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE kvr_test_support ${ARG_DEPENDS})
  set(labels)
  if(ARG_LABELS)
    set(labels LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 120
    PROPERTIES
      TIMEOUT 300
      ENVIRONMENT QT_QPA_PLATFORM=offscreen
      # Sides on ports the system picks: many run side by side here.
      ENVIRONMENT_MODIFICATION QRN_SIDE_PORTS=set:system
      ${labels})
endfunction()

# Benchmarks are named bench_<what> and land together in <build>/benchmarks.
function(kvr_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark_main ${ARG_DEPENDS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/benchmarks)
endfunction()

# A manual page, installed compressed as Debian's policy wants it; man reads
# it as it is. Packed when the tree is configured (again when the page
# changes), so that an install of a build of only some targets has it too.
function(kvr_install_man_page source section)
  cmake_parse_arguments(ARG "" "COMPONENT" "" ${ARGN})
  get_filename_component(page ${source} NAME)
  set(text ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  set(packed ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${text})
  execute_process(COMMAND gzip -9 -n -c ${text} OUTPUT_FILE ${packed} RESULT_VARIABLE packing)
  if(NOT packing EQUAL 0)
    message(FATAL_ERROR "gzip could not pack ${text}")
  endif()
  if(ARG_COMPONENT)
    install(FILES ${packed} DESTINATION share/man/man${section} COMPONENT ${ARG_COMPONENT})
  else()
    install(FILES ${packed} DESTINATION share/man/man${section})
  endif()
endfunction()

# A program's firewall rules from the folder: its firewalld service
# (<name>.xml) in the prefix's lib/firewalld/services, and its ufw application
# profile (<name>.ufw), which ufw reads only from /etc/ufw/applications.d:
# there for the prefix /usr, else in the prefix's etc/ufw/applications.d.
function(kvr_install_firewall_rules folder name)
  cmake_parse_arguments(ARG "" "COMPONENT" "" ${ARGN})
  install(FILES ${folder}/${name}.xml DESTINATION lib/firewalld/services COMPONENT ${ARG_COMPONENT})
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(kvr_ufw_folder /etc/ufw/applications.d)
    else()
      set(kvr_ufw_folder \"\${CMAKE_INSTALL_PREFIX}/etc/ufw/applications.d\")
    endif()
    file(INSTALL DESTINATION \"\${kvr_ufw_folder}\" TYPE FILE RENAME ${name} FILES \"${folder}/${name}.ufw\")
  " COMPONENT ${ARG_COMPONENT})
endfunction()
