# zq_xdrgen(<subsystem dir> DESCRIPTIONS file.zqd ...)
# Runs the description compiler for one subsystem: its own descriptions plus those of the
# subsystems declared before it (whose types it may use). Writes into ${CMAKE_BINARY_DIR}/generated:
#   <dir>/<stem>_xdr.h (C layouts and prototypes), <dir>/<stem>_xdr_impl.h, <dir>/<stem>_xdr.cpp,
#   <dir>/zqforward_xdr.h, <dir>/exports.txt (read into the version script), <dir>/registry_xdr.cpp.
# The export list is written at configure time (the version script needs it then); everything else
# at build time. A description error fails both with file:line.
include_guard(GLOBAL)

function(zq_xdrgen dir)
  cmake_parse_arguments(A "" "" "DESCRIPTIONS" ${ARGN})
  # The compiler is the package in this directory; each of its modules (the tests and the output
  # comparison aside) is a dependency, so editing any stage regenerates.
  set(ZQ_XDRGEN ${CMAKE_SOURCE_DIR}/tools/xdrgen)
  file(GLOB_RECURSE ZQ_XDRGEN_MODULES CONFIGURE_DEPENDS ${ZQ_XDRGEN}/*.py)
  list(FILTER ZQ_XDRGEN_MODULES EXCLUDE REGEX "/(test_[^/]*|testing|compare_outputs)\\.py$")
  set(own "")
  foreach(d IN LISTS A_DESCRIPTIONS)
    list(APPEND own ${CMAKE_CURRENT_SOURCE_DIR}/${d})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ZQ_XDRGEN_DESCRIPTIONS ${own})
  get_property(all GLOBAL PROPERTY ZQ_XDRGEN_DESCRIPTIONS)
  set(gen ${CMAKE_BINARY_DIR}/generated)
  set(cmd ${Python3_EXECUTABLE} ${ZQ_XDRGEN} --emit ${dir} --out ${gen} --root ${CMAKE_SOURCE_DIR})

  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${all} ${ZQ_XDRGEN_MODULES})
  execute_process(COMMAND ${cmd} --exports-only ${all} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "description compiler failed:\n${err}")
  endif()

  set(outputs ${gen}/${dir}/zqforward_xdr.h ${gen}/${dir}/registry_xdr.cpp)
  set(sources "")
  foreach(d IN LISTS own)
    get_filename_component(stem ${d} NAME_WE)
    list(APPEND outputs ${gen}/${dir}/${stem}_xdr.h ${gen}/${dir}/${stem}_xdr_impl.h)
    list(APPEND sources ${gen}/${dir}/${stem}_xdr.cpp)
  endforeach()
  add_custom_command(OUTPUT ${outputs} ${sources}
    COMMAND ${cmd} ${all}
    DEPENDS ${all} ${ZQ_XDRGEN_MODULES}
    COMMENT "Compiling the ${dir} descriptions" VERBATIM)
  add_custom_target(zq_xdrgen_${dir} DEPENDS ${outputs} ${sources})
  set(ZQ_XDRGEN_SOURCES_${dir} ${sources} PARENT_SCOPE)
  set(ZQ_XDRGEN_REGISTRY_${dir} ${gen}/${dir}/registry_xdr.cpp PARENT_SCOPE)
endfunction()
