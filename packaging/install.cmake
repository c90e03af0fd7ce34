# What `cmake --install` puts beside the programs, and the Debian package that CPack makes of it.
include(GNUInstallDirs)

# man pages by section: docs/man/<name>.<section>
foreach(section 1 5 7)
  file(GLOB pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.${section})
  if(pages)
    install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()

# the README, the licence (also as the package's copyright file) and the bundled examples
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
  FILES_MATCHING PATTERN "README*" PATTERN "*.sh" PATTERN "*.dat" PATTERN "*.map" PATTERN "*.LOG"
  PATTERN "*.vcf" PATTERN "*.vcf.gz" PATTERN "*.csv" PATTERN "*.tr")

install(FILES ${PROJECT_SOURCE_DIR}/packaging/gentrax.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME gentrax)

# cpack -G DEB from the build folder
set(CPACK_PACKAGE_NAME gentrax)
set(CPACK_PACKAGE_VENDOR "the Gentrax project")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "the Gentrax project <gentrax@localhost>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# gentrax plot writes its text in DejaVu Sans
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# the first line of the control file's Description is the summary; this is the text below it
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "gxdma checks a locus genotype file against its population type, translates codes,\n"
  "reads the transposed layout, orders the loci by a map and leaves individuals out.\n"
  "smooth (four builds) removes genotypes that disagree with their neighbourhood in one\n"
  "linkage group; Tailcut cuts the locus order out of a mapping log. The front end\n"
  "gentrax cleans every linkage group at once, imports and exports VCF and R/qtl files,\n"
  "and gives summaries and pictures of the data.")
include(CPack)
