# What `cmake --install <build> --prefix <dir>` puts under <dir>: the programs
# in bin/ and the translation file in translations/, which the program finds
# as "../translations" beside its executable. Icons and other resources are
# compiled into the programs. Included after every folder, so that a program
# is installed wherever it is defined, and only when this build defines it.
foreach(program velto velto-headless)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin)
  endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/translations/velto_ja.ts DESTINATION translations)
