brem_fuzz(version_reply ${CMAKE_CURRENT_LIST_DIR}/version_reply.cpp MAX_LEN 262144 DEPS brem_shell)
