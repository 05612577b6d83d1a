# The locale directory in the build tree: build/locale/zoz/ is a copy of
# the shipped locale/zoz/, build/locale/ostdata/ the kit's data compiled by
# ostdata from the sources under tools/ostdata/sources/ and the installed
# Debian packages, and build/locale/NOTICE names every source.
set(OSTRALE_LOCALE_DIR ${CMAKE_BINARY_DIR}/locale)

set(data_sources ${CMAKE_SOURCE_DIR}/tools/ostdata/sources)
set(data_out ${OSTRALE_LOCALE_DIR}/ostdata)
set(data_outputs "")

file(GLOB zoz_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/locale/zoz/*)
foreach(f ${zoz_files})
  get_filename_component(n ${f} NAME)
  add_custom_command(OUTPUT ${OSTRALE_LOCALE_DIR}/zoz/${n}
    COMMAND ${CMAKE_COMMAND} -E copy ${f} ${OSTRALE_LOCALE_DIR}/zoz/${n}
    DEPENDS ${f} VERBATIM)
  list(APPEND data_outputs ${OSTRALE_LOCALE_DIR}/zoz/${n})
endforeach()

# One data file: ostdata COMMAND ARGS -o FILE, rerun when a source changes.
function(ostrale_data_file name command)
  cmake_parse_arguments(D "" "" "ARGS;DEPENDS" ${ARGN})
  add_custom_command(OUTPUT ${data_out}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data_out}
    COMMAND ostdata ${command} ${D_ARGS} -o ${data_out}/${name}
    DEPENDS ostdata ${D_DEPENDS}
    COMMENT "Locale data: ${name}" VERBATIM)
  set(data_outputs ${data_outputs} ${data_out}/${name} PARENT_SCOPE)
endfunction()

# The language-independent files.
foreach(n std.plaintext-config std.analysis-markup-config std.wordseg-config)
  ostrale_data_file(${n} markup
    ARGS --comment "${n}: made by ostdata from tools/ostdata/sources/${n}.list" ${data_sources}/${n}.list
    DEPENDS ${data_sources}/${n}.list)
endforeach()
ostrale_data_file(std.list-item list-item
  ARGS ${data_sources}/std.list-item.list DEPENDS ${data_sources}/std.list-item.list)

configure_file(${CMAKE_SOURCE_DIR}/tools/ostdata/NOTICE.in ${OSTRALE_LOCALE_DIR}/NOTICE @ONLY)
add_custom_target(locale_data ALL DEPENDS ${data_outputs})
# zoztok opens the built directory beside it by default.
add_dependencies(zoztok locale_data)

install(DIRECTORY ${OSTRALE_LOCALE_DIR}/ DESTINATION ${CMAKE_INSTALL_LIBDIR}/ostrale/locale)
