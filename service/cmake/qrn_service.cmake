# Build rules of the discovery service. It is a deliverable of its own: its
# targets are named qrn_service_* and never link a kvrmanager (kvr_) target.

# One static library per service folder, from the .cpp/.h files directly in
# it; a subfolder is a library of its own.
function(qrn_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs} ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  qrn_register_service_target(${name})
endfunction()

# Every target of the service, its tests included, joins the link check below.
function(qrn_register_service_target name)
  set_property(GLOBAL APPEND PROPERTY QRN_SERVICE_TARGETS ${name})
endfunction()

# Fails the configure step when a service target reaches a kvr_ target,
# directly or through any target it links.
function(qrn_check_service_links)
  get_property(pending GLOBAL PROPERTY QRN_SERVICE_TARGETS)
  set(seen "")
  while(pending)
    list(POP_FRONT pending target)
    if(target IN_LIST seen OR NOT TARGET ${target})
      continue()
    endif()
    list(APPEND seen ${target})
    get_target_property(imported ${target} IMPORTED)
    if(imported)
      continue()
    endif()
    set(links "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(value ${target} ${property})
      if(value)
        list(APPEND links ${value})
      endif()
    endforeach()
    foreach(link IN LISTS links)
      # Generator expressions such as $<LINK_ONLY:x> still name the target.
      string(REGEX MATCHALL "[A-Za-z0-9_:.+-]+" names "${link}")
      foreach(name IN LISTS names)
        if(name MATCHES "^kvr_")
          message(FATAL_ERROR "The discovery service target ${target} links the kvrmanager target ${name}")
        endif()
        if(TARGET ${name})
          list(APPEND pending ${name})
        endif()
      endforeach()
    endforeach()
  endwhile()
endfunction()
