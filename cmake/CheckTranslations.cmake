# Fails the build on a translation file with an entry left unfinished or
# no longer in the code: a release never ships half a language.
#   cmake -DTS_FILE=translations/kvelar_en.ts -P cmake/CheckTranslations.cmake
file(READ "${TS_FILE}" ts)
foreach(state unfinished obsolete vanished)
    string(REGEX MATCHALL "type=\"${state}\"" found "${ts}")
    list(LENGTH found count)
    if(count GREATER 0)
        message(FATAL_ERROR "${TS_FILE}: ${count} ${state} entries: finish them in Qt Linguist (or run scripts/update-translations and translate the new texts)")
    endif()
endforeach()
