# Precompiled Qt and standard headers. Parsing Qt's headers again in every source file was most
# of a cold build, so each kind of target shares one precompiled set, built once by a small anchor
# library and reused by every target of that kind (GCC needs the reusing targets to be compiled
# with the same options, which the project-wide settings in TalvoTargets.cmake keep true).
#
# core: Qt Core and Network only (the layers below the widgets and the substitute service);
# gui:  core plus Gui, Widgets and Svg (widgets, pages, drawing, the host, tests, benchmarks, tools).
# Qt Test stays out: it defines its target's own build folder on the command line, which would make
# one shared set unusable for every other test.

set(TALVO_PCH_CORE_HEADERS
    <algorithm> <functional> <memory> <optional> <utility> <vector>
    <QByteArray> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QList>
    <QMap> <QObject> <QPointer> <QSet> <QString> <QStringList> <QUrl> <QVariant>)
set(TALVO_PCH_GUI_HEADERS ${TALVO_PCH_CORE_HEADERS}
    <QApplication> <QColor> <QEvent> <QFont> <QFontMetrics> <QFrame> <QHBoxLayout> <QLabel> <QPainter>
    <QPushButton> <QVBoxLayout> <QWidget>)

set(TALVO_PCH_CORE_LINKS Qt6::Core Qt6::Network)
set(TALVO_PCH_GUI_LINKS ${TALVO_PCH_CORE_LINKS} Qt6::Gui Qt6::Widgets Qt6::Svg)

option(TALVO_PRECOMPILED_HEADERS "Share precompiled Qt headers between targets" ON)

foreach(kind CORE GUI)
    string(TOLOWER ${kind} lower)
    set(anchor_source ${PROJECT_BINARY_DIR}/generated/talvo_pch_${lower}.cpp)
    file(CONFIGURE OUTPUT ${anchor_source} CONTENT "// Anchors the shared precompiled headers (${lower}).\n")
    add_library(talvo_pch_${lower} STATIC ${anchor_source})
    target_link_libraries(talvo_pch_${lower} PRIVATE ${TALVO_PCH_${kind}_LINKS} talvo_warnings)
    if(TALVO_PRECOMPILED_HEADERS)
        target_precompile_headers(talvo_pch_${lower} PRIVATE ${TALVO_PCH_${kind}_HEADERS})
    endif()
endforeach()

# talvo_precompiled(target core|gui): the target reuses that kind's precompiled headers. It
# links the kind's Qt modules, so the headers are found wherever the precompiled set cannot be used.
function(talvo_precompiled target kind)
    string(TOUPPER ${kind} upper)
    if(NOT DEFINED TALVO_PCH_${upper}_LINKS)
        message(FATAL_ERROR "talvo_precompiled: unknown kind '${kind}' for ${target}")
    endif()
    target_link_libraries(${target} PRIVATE ${TALVO_PCH_${upper}_LINKS})
    if(TALVO_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM talvo_pch_${kind})
    endif()
endfunction()
