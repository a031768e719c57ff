# cmake -DMANIFEST=DIR/manifest.txt -DTOOLS=tools/assets -P check_shared_assets.cmake
# Fails when the shared assets are missing or older than the generator's sources
# (the tree that generates them has to be built first).
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "shared assets missing: ${MANIFEST} (build the tree that generates them first)")
endif()
file(GLOB_RECURSE SOURCES ${TOOLS}/*.py)
foreach(src ${SOURCES})
  if("${src}" IS_NEWER_THAN "${MANIFEST}")
    message(FATAL_ERROR "shared assets older than ${src}: rebuild the tree that generates them")
  endif()
endforeach()
