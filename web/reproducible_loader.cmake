# reproducible_loader.cmake - makes emscripten's loader (velkaroshin.js) the same bytes in every
# build: its file packager writes the data file's absolute path and a random package id into it.
# The data file is named as the site names it (its bare name, beside the loader) and the id
# is made of the data's SHA-256, so it changes exactly when the data does.
#   cmake -DLOADER=FILE -DDATA=FILE -P reproducible_loader.cmake
get_filename_component(DATA ${DATA} ABSOLUTE)
get_filename_component(name ${DATA} NAME)
file(READ ${LOADER} text)
string(REPLACE "\"${DATA}\"" "\"${name}\"" text "${text}")
string(REPLACE "\"datafile_${DATA}\"" "\"datafile_${name}\"" text "${text}")
file(SHA256 ${DATA} hash)
string(SUBSTRING ${hash} 0 8 a)
string(SUBSTRING ${hash} 8 4 b)
string(SUBSTRING ${hash} 12 4 c)
string(SUBSTRING ${hash} 16 4 d)
string(SUBSTRING ${hash} 20 12 e)
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-fA-F-]+\"" "\"package_uuid\":\"${a}-${b}-${c}-${d}-${e}\""
       text "${text}")
string(FIND "${text}" "${DATA}" left)
if(NOT left EQUAL -1)
  message(FATAL_ERROR "${LOADER} still names ${DATA}")
endif()
string(FIND "${text}" "\"package_uuid\":\"${a}-" id)
if(id EQUAL -1)
  message(FATAL_ERROR "${LOADER} has no package id to replace")
endif()
file(WRITE ${LOADER} "${text}")
