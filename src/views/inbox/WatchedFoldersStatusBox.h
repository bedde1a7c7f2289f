#pragma once

#include "models/RecordingSource.h"
#include "views/widgets/RoundedPanel.h"

#include <QList>

class QVBoxLayout;

// The inbox's box of watched folders: one line per watched folder with its last check or its error.
class WatchedFoldersStatusBox final : public RoundedPanel {
    Q_OBJECT

public:
    explicit WatchedFoldersStatusBox(QWidget *parent = nullptr);

    // Shows the watched ones of these folders, in their order; the box hides itself when none is watched.
    void setSources(const QList<RecordingSource> &sources);

    // The state a folder's line shows: its error, its last check, or that none has been made.
    static QString stateText(const RecordingSource &source);

private:
    QVBoxLayout *m_rows;
    QList<RecordingSource> m_shown;
};
