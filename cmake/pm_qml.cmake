# pm_add_qml_module(target URI file.qml...): makes `target` the backing library of the QML module
# URI. The QML files keep their folders in the source tree but sit flat in the module
# (qrc:/<URI>/<File>.qml). For a static library the module's plug-in is the target
# <target>plugin, imported with Q_IMPORT_QML_PLUGIN(<URI>Plugin) by whoever links it.
function(pm_add_qml_module target uri)
    set(files ${ARGN})
    foreach(file IN LISTS files)
        get_filename_component(name ${file} NAME)
        set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
    endforeach()
    qt_add_qml_module(${target} URI ${uri} VERSION 1.0 RESOURCE_PREFIX /
        OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/qml/${uri} QML_FILES ${files})
    # The QML caches are generated C++, a namespace a file, each spending most of its compile
    # time on the same Qt headers: one unit for all.
    if(TARGET ${target}_qmlcache)
        set_target_properties(${target}_qmlcache PROPERTIES UNITY_BUILD ON)
    endif()
endfunction()
