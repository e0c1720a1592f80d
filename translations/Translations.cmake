# Compiles translations/*.ts with lrelease and embeds the .qm files in the library under
# ":/OrvConfig/i18n/", where a host's QTranslator finds them once the library is loaded.
# The .ts files are only read here; scripts/translations.sh brings them up to date.
file(GLOB ORV_TS_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/translations/orvconfig_*.ts)
set(ORV_QM_DIR ${CMAKE_BINARY_DIR}/translations)
set_source_files_properties(${ORV_TS_FILES} PROPERTIES OUTPUT_LOCATION ${ORV_QM_DIR})
qt5_add_translation(ORV_QM_FILES ${ORV_TS_FILES} OPTIONS -silent)

set(ORV_I18N_QRC_BODY "")
foreach(qm ${ORV_QM_FILES})
  get_filename_component(qm_name ${qm} NAME)
  string(APPEND ORV_I18N_QRC_BODY "        <file alias=\"${qm_name}\">${qm}</file>\n")
endforeach()
set(ORV_I18N_QRC ${ORV_QM_DIR}/orvconfig_i18n.qrc)
file(CONFIGURE OUTPUT ${ORV_I18N_QRC} CONTENT
"<!DOCTYPE RCC>
<RCC version=\"1.0\">
    <qresource prefix=\"/OrvConfig/i18n\">
${ORV_I18N_QRC_BODY}    </qresource>
</RCC>
")
# rcc runs as its own rule so it waits for lrelease; AUTORCC would not know the .qm files are made.
set_source_files_properties(${ORV_I18N_QRC} PROPERTIES SKIP_AUTORCC ON)
qt5_add_resources(ORV_TRANSLATION_SOURCES ${ORV_I18N_QRC})
