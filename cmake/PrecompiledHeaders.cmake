# Precompiled headers: the standard, Qt and GoogleTest headers that most files of a target include, parsed once
# for the target instead of once for each of its files, which was most of the time a cold build took. Only
# headers that stay put while we work belong here: one of ours would rebuild the whole target on every change.
#
# Each set adds to the ones before it, as each layer adds Qt modules to those below it; a target takes the set
# of the modules it links.
set(QUORVANE_PCH_CORE
  <algorithm> <array> <chrono> <cmath> <functional> <limits> <memory> <optional> <stop_token> <utility> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList>
  <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QUuid>)
# platform and every layer above it link QCoro.
set(QUORVANE_PCH_COROUTINES ${QUORVANE_PCH_CORE}
  <qcoro/qcorofuture.h> <qcoro/qcorotask.h> <QFuture>)
set(QUORVANE_PCH_CONCURRENT ${QUORVANE_PCH_COROUTINES}
  <QThreadPool> <QtConcurrent/QtConcurrentRun>)
set(QUORVANE_PCH_WIDGETS ${QUORVANE_PCH_CONCURRENT}
  <QApplication> <QComboBox> <QEvent> <QHBoxLayout> <QLabel> <QLineEdit> <QMenu> <QPainter> <QPushButton>
  <QToolButton> <QVBoxLayout> <QWidget>)
set(QUORVANE_PCH_TESTS <gtest/gtest.h> <QSignalSpy> <QTemporaryDir> <QTest>)

# quorvane_precompile_headers(<target> CORE|COROUTINES|CONCURRENT|WIDGETS [TESTS])
function(quorvane_precompile_headers target set)
  set(headers ${QUORVANE_PCH_${set}})
  if(NOT headers)
    message(FATAL_ERROR "No precompiled header set named ${set}")
  endif()
  if("TESTS" IN_LIST ARGN)
    list(APPEND headers ${QUORVANE_PCH_TESTS})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# A target compiled with the same flags as another takes that target's precompiled header instead of building
# its own. The compiler refuses one built with a macro the target lacks or defines otherwise (-Winvalid-pch, an
# error with the others): among the test programs, Qt defines the folder of each, and test support has paths
# of its own.
function(quorvane_reuse_precompiled_headers target from)
  target_precompile_headers(${target} REUSE_FROM ${from})
endfunction()
