# Precompiled headers for the layer libraries: the standard and Qt headers that most files of a layer include,
# parsed once for the layer instead of once for each of its files. Only headers that stay put while we work
# belong here: one of ours would rebuild the whole layer on every change. The test programs and benchmarks go
# without: their files are few or batched, and there loading the header cost more than it saved.
#
# Each set adds to the ones before it, as each layer adds Qt modules to those below it; a layer takes the set of
# the modules it links.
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

# quorvane_precompile_headers(<target> CORE|COROUTINES|CONCURRENT|WIDGETS)
function(quorvane_precompile_headers target set)
  set(headers ${QUORVANE_PCH_${set}})
  if(NOT headers)
    message(FATAL_ERROR "No precompiled header set named ${set}")
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
