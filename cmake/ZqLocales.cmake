# Locales for locale-dependent tests, built with localedef into the build tree.
#
#   include(ZqLocales)
#   zq_locale(ja_JP.eucJP ja_JP EUC-JP)     # name, locale source, charmap (once per name is enough;
#                                           # repeated calls for the same name do nothing)
#   zq_add_gtest(my_test SOURCES ... ENV LOCPATH=${ZQ_LOCPATH})
#   add_dependencies(my_test zq_locales)
#
# A test then selects a locale per case with setenv("LC_ALL", "ja_JP.eucJP", 1) before the code
# under test calls setlocale(LC_ALL, ""); every case runs in its own process, so process-wide
# locale and charset state start fresh. zq_default_locales() adds the common set: ja_JP.eucJP,
# pl_PL.ISO-8859-2, zh_TW.Big5, en_US.UTF-8, ja_JP.SJIS, de_DE.ISO-8859-1 and C.UTF-8.
include_guard(GLOBAL)

set(ZQ_LOCPATH ${CMAKE_BINARY_DIR}/locales CACHE INTERNAL "Where the test locales are built")
find_program(ZQ_LOCALEDEF localedef REQUIRED)
if(NOT TARGET zq_locales)
  add_custom_target(zq_locales)
endif()

function(zq_locale name source charmap)
  get_property(done GLOBAL PROPERTY ZQ_LOCALE_${name})
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY ZQ_LOCALE_${name} TRUE)
  set(stamp ${ZQ_LOCPATH}/${name}/LC_CTYPE)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZQ_LOCPATH}
    # localedef exits 1 after mere warnings (a charmap that is not ASCII compatible): the locale
    # is there all the same, which is what counts.
    COMMAND sh -c "'${ZQ_LOCALEDEF}' -c -i '${source}' -f '${charmap}' '${ZQ_LOCPATH}/${name}' >/dev/null 2>&1 || test -f '${stamp}'"
    COMMENT "Building locale ${name}" VERBATIM)
  string(MAKE_C_IDENTIFIER "zq_locale_${name}" tgt)
  add_custom_target(${tgt} DEPENDS ${stamp})
  add_dependencies(zq_locales ${tgt})
endfunction()

function(zq_default_locales)
  zq_locale(ja_JP.eucJP ja_JP EUC-JP)
  zq_locale(ja_JP.SJIS ja_JP SHIFT_JIS)
  zq_locale(pl_PL.ISO-8859-2 pl_PL ISO-8859-2)
  zq_locale(zh_TW.Big5 zh_TW BIG5)
  zq_locale(en_US.UTF-8 en_US UTF-8)
  zq_locale(de_DE.ISO-8859-1 de_DE ISO-8859-1)
  zq_locale(C.UTF-8 C UTF-8)
endfunction()
