brem_fuzz(project_file ${CMAKE_CURRENT_LIST_DIR}/project_file.cpp MAX_LEN 262144 DEPS brem_shell)
