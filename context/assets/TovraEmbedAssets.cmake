# tovra_embed_assets(TARGET name DIST dir FUNCTION fn [DEPENDS file...])
#
# Makes the static library `name`, which defines `const tovra::EmbeddedAssetTables& tovra::fn()`
# over the files under `dir`: tovra_asset_indexer compresses them at build time into one blob
# that the assembler includes whole, and writes the tables that point into it. The indexer
# runs again whenever a file under `dir` changes; files added or removed are picked up by the
# configure-time glob. A tree that is generated during the build names what it is generated
# from with DEPENDS instead (its files are not there to glob). A missing `dir` gives an empty
# index.
function(tovra_embed_assets)
  cmake_parse_arguments(E "" "TARGET;DIST;FUNCTION" "DEPENDS" ${ARGN})
  if(NOT E_TARGET OR NOT E_DIST OR NOT E_FUNCTION)
    message(FATAL_ERROR "tovra_embed_assets: TARGET, DIST and FUNCTION are required")
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${E_TARGET}_generated")
  set(source "${dir}/${E_TARGET}.cpp")
  set(blob "${dir}/${E_TARGET}.bin")
  file(MAKE_DIRECTORY "${dir}")
  if(E_DEPENDS)
    set(inputs ${E_DEPENDS})
  else()
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS LIST_DIRECTORIES false "${E_DIST}/*")
  endif()
  add_custom_command(
    OUTPUT "${source}" "${blob}"
    COMMAND tovra_asset_indexer --dist "${E_DIST}" --source "${source}" --blob "${blob}"
            --symbol "${E_TARGET}_blob" --function "${E_FUNCTION}"
    DEPENDS tovra_asset_indexer ${inputs}
    COMMENT "Indexing the web-client build in ${E_DIST}"
    VERBATIM)
  add_library(${E_TARGET} STATIC "${source}")
  # The object file takes the blob in through .incbin, which the compiler's own dependency
  # scan does not see.
  set_source_files_properties("${source}" PROPERTIES OBJECT_DEPENDS "${blob}")
  target_link_libraries(${E_TARGET} PUBLIC weft_phf)
  set_target_properties(${E_TARGET} PROPERTIES TOVRA_ASSET_SOURCE "${source}" TOVRA_ASSET_BLOB "${blob}")
  weft_target_warnings(${E_TARGET})
endfunction()
