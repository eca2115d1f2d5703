brem_fuzz(channel_receive ${CMAKE_CURRENT_LIST_DIR}/channel_receive.cpp DEPS brem_net)
