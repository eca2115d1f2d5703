brem_fuzz(framework_settings ${CMAKE_CURRENT_LIST_DIR}/framework_settings.cpp DEPS brem_platform_framework)
