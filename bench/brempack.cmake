# brempack against `openssl enc` on one large file: a script, run by hand
# (`cmake --build --preset release --target brempack_vs_openssl`).
add_custom_target(brempack_vs_openssl
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/brempack_vs_openssl.py $<TARGET_FILE:brempack>
  DEPENDS brempack
  USES_TERMINAL
  VERBATIM)
