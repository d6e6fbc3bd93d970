# vdk_add_library(NAME SOURCES... [LINKS libs...])
# A core library: links QtCore and the core libraries it names, never QtWidgets.
function(vdk_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(vdk_${name} STATIC ${ARG_SOURCES})
    target_include_directories(vdk_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
    target_link_libraries(vdk_${name} PUBLIC Qt6::Core ${ARG_LINKS})
    set_property(TARGET vdk_${name} PROPERTY VDK_CORE ON)
    target_precompile_headers(vdk_${name} REUSE_FROM vdk_pch_core)
endfunction()

# vdk_reuse_headers(core|ui TARGET...)
# Targets made outside the helpers take the core's or the windows'
# precompiled headers.
function(vdk_reuse_headers kind)
    foreach(t IN LISTS ARGN)
        target_precompile_headers(${t} REUSE_FROM vdk_pch_${kind})
    endforeach()
endfunction()

# Qt's headers are parsed once for every target, not again for every source
# file: the core's headers in one precompiled header, the windows' in
# another. Each is made with the fewest Qt definitions (a target may add
# others, which these headers do not test), so every target can use it.
function(vdk_add_precompiled_headers)
    set(core <QByteArray> <QByteArrayView> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
        <QList> <QMap> <QObject> <QString> <QStringList> <QTextStream> <algorithm> <array>
        <functional> <memory> <optional> <vector>)
    add_library(vdk_pch_core STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
    target_link_libraries(vdk_pch_core PUBLIC Qt6::Core)
    target_precompile_headers(vdk_pch_core PRIVATE ${core})
    add_library(vdk_pch_ui STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
    target_link_libraries(vdk_pch_ui PUBLIC Qt6::Widgets)
    target_precompile_headers(vdk_pch_ui PRIVATE ${core} <QtWidgets>)
endfunction()

# Core libraries must stay GUI-free: refuse a link to Qt Widgets or Gui.
function(vdk_check_core_links)
    get_property(targets DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
        get_target_property(core ${t} VDK_CORE)
        if(core)
            get_target_property(libs ${t} LINK_LIBRARIES)
            foreach(l IN LISTS libs)
                if(l MATCHES "Qt6::(Widgets|Gui|PrintSupport|Charts)")
                    message(FATAL_ERROR "core library ${t} must not link ${l}")
                endif()
            endforeach()
        endif()
    endforeach()
endfunction()

# vdk_add_test(NAME SOURCES... LINKS libs...)
# One small Qt Test executable per feature, run by CTest on the offscreen platform.
function(vdk_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_executable(test_${name} ${ARG_SOURCES})
    target_link_libraries(test_${name} PRIVATE Qt6::Test vdk_testsupport ${ARG_LINKS})
    target_compile_definitions(test_${name} PRIVATE VDK_SHARE_DIR="${PROJECT_SOURCE_DIR}/share")
    if(ARG_LINKS MATCHES "_ui|Widgets")
        target_precompile_headers(test_${name} REUSE_FROM vdk_pch_ui)
    else()
        target_precompile_headers(test_${name} REUSE_FROM vdk_pch_core)
    endif()
    add_test(NAME ${name} COMMAND test_${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
