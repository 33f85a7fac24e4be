# Precompiled headers: the standard library, Qt and the test framework are parsed once per set
# instead of once per file, which is most of a file's compile time under the sanitizers. Only
# third-party headers go in, so that every file still names what it uses.
option(WEXO_PRECOMPILE_HEADERS "Precompile the standard, Qt and test framework headers" ON)

set(WEXO_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstdlib> <cstring> <filesystem>
  <fstream> <functional> <map> <memory> <mutex> <optional> <random> <set> <span> <stdexcept>
  <string> <string_view> <thread> <utility> <vector>)
set(WEXO_PCH_QT
  <QApplication> <QDir> <QFile> <QFileInfo> <QFont> <QFontMetrics> <QImage> <QObject> <QPainter>
  <QScrollBar> <QString> <QStringList> <QTimer> <QWidget>)
set(WEXO_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

# Gives `target` the headers of the sets named after it: STD, QT, TEST.
function(wexo_precompile target)
  if(NOT WEXO_PRECOMPILE_HEADERS)
    return()
  endif()
  set(headers)
  foreach(set IN LISTS ARGN)
    list(APPEND headers ${WEXO_PCH_${set}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Lets `target` use the headers precompiled for `source` (same compiler flags), or its own
# when precompiling is off.
function(wexo_precompile_like target source)
  if(WEXO_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${source})
  endif()
endfunction()
