# Additional clean files
cmake_minimum_required(VERSION 3.16)

if("${CONFIG}" STREQUAL "" OR "${CONFIG}" STREQUAL "Release")
  file(REMOVE_RECURSE
  "app/components/CMakeFiles/axiora_app_components_autogen.dir/AutogenUsed.txt"
  "app/components/CMakeFiles/axiora_app_components_autogen.dir/ParseCache.txt"
  "app/components/axiora_app_components_autogen"
  "app/frame/CMakeFiles/axiora_app_frame_autogen.dir/AutogenUsed.txt"
  "app/frame/CMakeFiles/axiora_app_frame_autogen.dir/ParseCache.txt"
  "app/frame/axiora_app_frame_autogen"
  "app/padentry/CMakeFiles/Padentry_autogen.dir/AutogenUsed.txt"
  "app/padentry/CMakeFiles/Padentry_autogen.dir/ParseCache.txt"
  "app/padentry/Padentry_autogen"
  "app/resources/axiora_app_resources_autogen"
  )
endif()
