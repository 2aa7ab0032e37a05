# Report printing. The variable engine and the page drawing need only Qt Gui and join
# commonfiles; the print job on printers and PDF files (Qt PrintSupport, print dialog) is
# the library report (libcommonfiles_report.so). The shipped templates and their logo go to
# bin/Reports/.

target_sources(commonfiles PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OsrReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportStrings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportVariables.cpp)

osr_add_shared_library(report OUTPUT_NAME commonfiles_report
  ${CMAKE_CURRENT_LIST_DIR}/PrintTarget.cpp ${CMAKE_CURRENT_LIST_DIR}/ReportPrinter.cpp)
target_include_directories(report PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(report PUBLIC osr::commonfiles Qt6::PrintSupport Qt6::Widgets)

# The templates, one per program and language: the calibration program's record of a run,
# and the selection program's page of the chosen device with its operating medium.
set(OSR_REPORTS_DIR ${OSR_BIN_DIR}/Reports)
set(report_templates "")
foreach(program ostrel dunmere)
  foreach(language de en)
    set(source ${PROJECT_SOURCE_DIR}/data/reports/${program}_Report_${language}.xml)
    set(template ${program}_Report_${language}.xml)
    add_custom_command(OUTPUT ${OSR_REPORTS_DIR}/${template}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${OSR_REPORTS_DIR}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${OSR_REPORTS_DIR}/${template}
      DEPENDS ${source}
      VERBATIM)
    list(APPEND report_templates ${OSR_REPORTS_DIR}/${template})
  endforeach()
endforeach()

# Their logo, drawn at build time.
osr_add_build_tool(make_report_logo SOURCES ${CMAKE_CURRENT_LIST_DIR}/tools/MakeReportLogo.cpp LIBS osr::applib Qt6::Gui)
add_custom_command(OUTPUT ${OSR_REPORTS_DIR}/ostrel_logo.bmp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${OSR_REPORTS_DIR}
  COMMAND make_report_logo ${OSR_REPORTS_DIR}/ostrel_logo.bmp
  DEPENDS make_report_logo
  COMMENT "Drawing the report logo"
  VERBATIM)
add_custom_target(report_templates ALL DEPENDS ${report_templates} ${OSR_REPORTS_DIR}/ostrel_logo.bmp)
osr_add_shipped_data(report_templates)

osr_add_test(commonfiles_report_tests
  SOURCES
    tests/ReportTestSupport.cpp
    tests/ReportVariablesTest.cpp
    tests/ReportPrintTest.cpp
  LIBS osr::report osr::platform_test_support Qt6::Test)
if(TARGET commonfiles_report_tests)
  add_dependencies(commonfiles_report_tests sample_databases report_templates)
  # The English strings of the report as a program's string module.
  osr_add_string_module(report_tests en ${CMAKE_CURRENT_LIST_DIR}/ReportStrings_en.txt OUTPUT_DIR ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(commonfiles_report_tests report_tests_strings_en)
  target_compile_definitions(commonfiles_report_tests PRIVATE
    REPORT_STRINGS_EN="${CMAKE_BINARY_DIR}/tests/report_tests_en.lng")
endif()

osr_add_fuzz_target(reporttemplate
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReportTemplateFuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/OsrReport.cpp
  LIBS osr::commonfiles Qt6::Gui)
