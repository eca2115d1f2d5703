brem_fuzz(framework_format ${CMAKE_CURRENT_LIST_DIR}/framework_format.cpp DEPS brem_platform_framework)
