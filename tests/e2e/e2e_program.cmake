# The test build of the program: the same shell and platform, with a context whose service
# origin is the loopback test server and whose webview trusts that server's certificate.
# Included by tests/e2e and bench/e2e: the variables are set in each, the targets made once.
# Everything lands in build/<preset>/e2e.

set(TOVRA_E2E_PORT 48443 CACHE STRING "Loopback port of the e2e test service")
set(TOVRA_E2E_DIR "${CMAKE_BINARY_DIR}/e2e")
set(TOVRA_E2E_TLS_DIR "${TOVRA_E2E_DIR}/tls")
set(TOVRA_E2E_ORIGIN "https://localhost:${TOVRA_E2E_PORT}")
# The secret half of the test program's update key (made below), for tests that sign packages.
set(TOVRA_E2E_UPDATER_KEY "${TOVRA_E2E_DIR}/updater-key/updater.key")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(TARGET tovra_e2e_certs)
  return()
endif()

set(_e2e_tls_files
  "${TOVRA_E2E_TLS_DIR}/ca.pem" "${TOVRA_E2E_TLS_DIR}/server.pem"
  "${TOVRA_E2E_TLS_DIR}/server.key" "${TOVRA_E2E_TLS_DIR}/server-chain.pem")
add_custom_command(OUTPUT ${_e2e_tls_files}
  COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/make_test_certs.sh" "${TOVRA_E2E_TLS_DIR}"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/make_test_certs.sh"
  COMMENT "Making the e2e test CA and server certificate")
add_custom_target(tovra_e2e_certs ALL DEPENDS ${_e2e_tls_files})

if(NOT TARGET weft_backend_gtk)
  message(STATUS "e2e: no GTK backend yet; the test program is not built")
  return()
endif()

# The embedded web-client build of the test program: one page that the e2e driver runs in.
configure_file("${CMAKE_CURRENT_LIST_DIR}/local_dist/index.html.in" "${TOVRA_E2E_DIR}/dist/index.html"
  @ONLY)

# The program's own shell, context and backend; only the build options differ. The identifier
# (and with it the single-instance socket) is this build tree's own.
string(MD5 _e2e_tree_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_e2e_tree_hash}" 0 12 _e2e_tree_hash)
# The test program's update key: a minisign key pair of this build tree, made once when the
# tree is configured, so that the e2e tests can sign packages the program accepts. The options
# below take the key from this variable, which hides the release key's for this call only.
if(NOT EXISTS "${TOVRA_E2E_UPDATER_KEY}")
  file(MAKE_DIRECTORY "${TOVRA_E2E_DIR}/updater-key")
  execute_process(COMMAND minisign -G -W -f -p "${TOVRA_E2E_DIR}/updater-key/updater.pub"
                          -s "${TOVRA_E2E_UPDATER_KEY}"
    RESULT_VARIABLE _e2e_key_result OUTPUT_QUIET ERROR_QUIET)
  if(NOT _e2e_key_result EQUAL 0)
    message(FATAL_ERROR "e2e: cannot make the updater key pair with minisign")
  endif()
endif()
execute_process(COMMAND base64 -w0 "${TOVRA_E2E_DIR}/updater-key/updater.pub"
  OUTPUT_VARIABLE tovra_updater_pubkey RESULT_VARIABLE _e2e_key_result)
if(NOT _e2e_key_result EQUAL 0)
  message(FATAL_ERROR "e2e: cannot read the updater key")
endif()

tovra_add_build_options(NAME tovra_build_options_e2e
  IDENTIFIER "app.tovra.desktop.e2e-${_e2e_tree_hash}"
  SERVICE_ORIGIN "${TOVRA_E2E_ORIGIN}"
  TRUST_CERT "${TOVRA_E2E_TLS_DIR}/server.pem")
add_dependencies(tovra_build_options_e2e tovra_e2e_certs)

# Its own web-client build too: the index over dist/ is linked as object code, so its
# `embedded_asset_tables` is defined before the linker looks into the program's asset library,
# whose member is then never pulled in.
tovra_embed_assets(TARGET tovra_web_assets_e2e DIST "${TOVRA_E2E_DIR}/dist"
  FUNCTION embedded_asset_tables DEPENDS "${TOVRA_E2E_DIR}/dist/index.html")

add_executable(tovra-desktop-e2e "${PROJECT_SOURCE_DIR}/src/main.cpp"
  $<TARGET_OBJECTS:tovra_web_assets_e2e>)
weft_target_warnings(tovra-desktop-e2e)
target_link_libraries(tovra-desktop-e2e PRIVATE tovra_shell weft_backend_gtk tovra_build_options_e2e)
set_target_properties(tovra-desktop-e2e PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TOVRA_E2E_DIR}")
