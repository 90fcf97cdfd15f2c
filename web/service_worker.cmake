# service_worker.cmake - writes the site's service worker (SITE/sw.js) from TEMPLATE: the list
# of the site's files (but the shared link's picture) and a version that is a hash of their
# names and contents, so that every build that changes any file has a service worker of its own.
#   cmake -DSITE=DIR -DTEMPLATE=FILE -P service_worker.cmake
get_filename_component(SITE ${SITE} ABSOLUTE)
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
# Not kept: the service worker itself, and the picture only a shared link's preview fetches
# (no visit shows it).
list(REMOVE_ITEM files sw.js share.png)
list(SORT files)
set(listing "")
set(lines "  './',")
foreach(name ${files})
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND listing "${name} ${hash}\n")
  string(APPEND lines "\n  '${name}',")
endforeach()
string(SHA256 version "${listing}")
string(SUBSTRING ${version} 0 16 VELK_SITE_VERSION)
set(VELK_SITE_FILES "${lines}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
