# The version and release date of the newest entry of debian/changelog, read
# before project() so that the packages and the programs' own version texts
# come from one place: KVR_CHANGELOG_VERSION (x.y.z) and KVR_RELEASE_DATE
# (YYYY-MM-DD).
set(kvr_changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kvr_changelog})

file(STRINGS ${kvr_changelog} kvr_heading LIMIT_COUNT 1 REGEX "^kvrmanager \\(")
if(NOT kvr_heading MATCHES "^kvrmanager \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
  message(FATAL_ERROR "debian/changelog does not start with a version x.y.z: ${kvr_heading}")
endif()
set(KVR_CHANGELOG_VERSION ${CMAKE_MATCH_1})

# The entry's trailer, " -- Name <mail>  Fri, 01 Jan 2027 16:51:54 +0000".
file(STRINGS ${kvr_changelog} kvr_trailer LIMIT_COUNT 1 REGEX "^ -- ")
if(NOT kvr_trailer MATCHES ", ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "debian/changelog's newest entry has no date: ${kvr_trailer}")
endif()
set(kvr_day ${CMAKE_MATCH_1})
set(kvr_month_name ${CMAKE_MATCH_2})
set(kvr_year ${CMAKE_MATCH_3})
set(kvr_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND kvr_months ${kvr_month_name} kvr_month)
if(kvr_month LESS 0)
  message(FATAL_ERROR "debian/changelog's newest entry has no month: ${kvr_trailer}")
endif()
math(EXPR kvr_month "${kvr_month} + 1")
if(kvr_month LESS 10)
  set(kvr_month 0${kvr_month})
endif()
set(KVR_RELEASE_DATE ${kvr_year}-${kvr_month}-${kvr_day})
